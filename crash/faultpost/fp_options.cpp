#include "crash/faultpost/fp_options.h"

#include <cstdarg>
#include <cstdio>

const char kFaultpostVersionLine[] = "faultpost 0.0.0.1.20081027";
const char kFaultpostCopyright[] = "Copyright (C) 2008 the Quendo developers";

namespace {

constexpr char kProgram[] = "faultpost";

enum class OptionId { Help, Version, Silent, Verbose, File };

struct LongOption {
    const char* name;
    bool takesArgument;
    OptionId id;
};

constexpr LongOption kLongOptions[] = {
    {"help", false, OptionId::Help},     {"version", false, OptionId::Version}, {"silent", false, OptionId::Silent},
    {"verbose", false, OptionId::Verbose}, {"file", true, OptionId::File},
};

std::string Format(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

class Parser {
public:
    Parser(FaultpostOptions& options, std::string& out, std::string& err) : options_(options), out_(out), err_(err) {}

    // False stops the parse: help printed (ok_ stays true) or an error.
    bool Apply(OptionId id, const std::string& argument) {
        switch (id) {
        case OptionId::Help:
            out_ += FaultpostHelpText();
            helpShown_ = true;
            return false;
        case OptionId::Version: return Once(versionCount_, "%s: `--version' (`-V') option given more than once%s\n");
        case OptionId::Silent: return Once(silentCount_, "%s: `--silent' option given more than once%s\n");
        case OptionId::Verbose: return Once(verboseCount_, "%s: `--verbose' option given more than once%s\n");
        case OptionId::File:
            if (!Once(fileCount_, "%s: `--file' option given more than once%s\n")) return false;
            options_.file = argument;
            return true;
        }
        return Fail(Format("%s: option unknown: %c%s\n", kProgram, '?', ""));
    }

    bool Fail(const std::string& message) {
        err_ += message;
        failed_ = true;
        return false;
    }

    ParseOutcome Finish() {
        if (helpShown_) return ParseOutcome::ExitOk;
        if (failed_) return ParseOutcome::ExitFailure;
        options_.silent = silentCount_ > 0;
        options_.verbose = verboseCount_ > 0;
        options_.hasFile = fileCount_ > 0;
        if (versionCount_ > 0) {
            out_ += std::string(kFaultpostVersionLine) + "\n" + kFaultpostCopyright + "\n";
            return ParseOutcome::ExitOk;
        }
        return ParseOutcome::Run;
    }

private:
    bool Once(int& count, const char* message) {
        if (++count > 1) return Fail(Format(message, kProgram, ""));
        return true;
    }

    FaultpostOptions& options_;
    std::string& out_;
    std::string& err_;
    int versionCount_ = 0, silentCount_ = 0, verboseCount_ = 0, fileCount_ = 0;
    bool helpShown_ = false;
    bool failed_ = false;
};

// Exact names win; otherwise a unique prefix, as getopt_long allows.
const LongOption* FindLong(const std::string& name, bool& ambiguous) {
    ambiguous = false;
    const LongOption* found = nullptr;
    for (const auto& o : kLongOptions) {
        if (name == o.name) return &o;
        if (std::string(o.name).compare(0, name.size(), name) == 0) {
            if (found) ambiguous = true;
            found = &o;
        }
    }
    return ambiguous ? nullptr : found;
}

// One "--name[=value]" argument; i moves past a separate value.
bool ParseLong(const std::vector<std::string>& args, size_t& i, Parser& parser) {
    std::string body = args[i].substr(2);
    size_t eq = body.find('=');
    std::string name = body.substr(0, eq);
    bool ambiguous = false;
    const LongOption* option = FindLong(name, ambiguous);
    if (ambiguous) return parser.Fail(Format("%s: option `%s' is ambiguous\n", kProgram, args[i].c_str()));
    if (!option) return parser.Fail(Format("%s: unrecognized option `--%s'\n", kProgram, name.c_str()));
    if (!option->takesArgument) {
        if (eq != std::string::npos)
            return parser.Fail(Format("%s: option `--%s' doesn't allow an argument\n", kProgram, option->name));
        return parser.Apply(option->id, {});
    }
    if (eq != std::string::npos) return parser.Apply(option->id, body.substr(eq + 1));
    if (i + 1 >= args.size())
        return parser.Fail(Format("%s: option `%s' requires an argument\n", kProgram, args[i].c_str()));
    return parser.Apply(option->id, args[++i]);
}

// A cluster of short options such as "-hV".
bool ParseShort(const std::string& arg, Parser& parser) {
    for (size_t k = 1; k < arg.size(); ++k) {
        char c = arg[k];
        if (c == 'h') return parser.Apply(OptionId::Help, {});
        if (c != 'V') return parser.Fail(Format("%s: invalid option -- %c\n", kProgram, c));
        if (!parser.Apply(OptionId::Version, {})) return false;
    }
    return true;
}

}  // namespace

std::string FaultpostHelpText() {
    std::string text = std::string(kFaultpostVersionLine) + "\n\n" + kFaultpostCopyright + "\n\n";
    text +=
        "Usage: faultpost [OPTIONS]...\n\n"
        "  -h, --help         Print help and exit\n"
        "  -V, --version      Print version and exit\n"
        "      --silent       Hide the Main UI\n"
        "      --verbose      verbose mode\n"
        "      --file=STRING  the file should be upload\n";
    return text;
}

ParseOutcome ParseFaultpostOptions(const std::vector<std::string>& args, FaultpostOptions& options, std::string& out,
                                   std::string& err) {
    Parser parser(options, out, err);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        bool goOn = true;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) goOn = ParseLong(args, i, parser);
        else if (arg.size() > 1 && arg[0] == '-') goOn = ParseShort(arg, parser);
        if (!goOn) break;
    }
    return parser.Finish();
}
