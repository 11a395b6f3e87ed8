// The crash reporter's command line: arguments are the input's parts between
// zero bytes; every line parses to one outcome, and only a parse error
// writes to the error text.

#include <cstdint>
#include <string>
#include <vector>

#include "crash/faultpost/fp_options.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"faultpost.exe"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(current);
    FaultpostOptions options;
    std::string out, err;
    ParseOutcome outcome = ParseFaultpostOptions(args, options, out, err);
    Check((outcome == ParseOutcome::ExitFailure) == !err.empty());
    Check(outcome != ParseOutcome::Run || out.empty());
    return 0;
}
