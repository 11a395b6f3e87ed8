#pragma once
// The command line of faultpost, parsed in the manner of GNU getopt long
// options: -h/--help, -V/--version, --silent, --verbose, --file=STRING.

#include <string>
#include <vector>

struct FaultpostOptions {
    bool silent = false;
    bool verbose = false;
    bool hasFile = false;
    std::string file;
};

enum class ParseOutcome {
    Run,         // go on with the options
    ExitOk,      // help or version was printed: exit code 0
    ExitFailure  // a parse error was printed: non-zero exit code
};

extern const char kFaultpostVersionLine[];
extern const char kFaultpostCopyright[];
std::string FaultpostHelpText();

// args[0] is the program name, as in argv. Help and version texts go to out,
// error messages to err.
ParseOutcome ParseFaultpostOptions(const std::vector<std::string>& args, FaultpostOptions& options, std::string& out,
                                   std::string& err);
