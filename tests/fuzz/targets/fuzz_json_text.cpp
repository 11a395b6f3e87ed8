// The string and number texts of a rule file's tokens: the first byte picks
// which reading gets the rest.

#include <cstdint>
#include <string>

#include "catalog/json_text.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* begin = reinterpret_cast<const char*>(data) + 1;
    const char* end = reinterpret_cast<const char*>(data) + size;
    std::string out = "kept";
    if (data[0] & 1) {
        bool ok = AppendJsonNumberText(begin, end, out);
        // A number prints as a short, plain text after what was there.
        Check(!ok || (out.size() > 4 && out.size() <= 4 + 32 && out.compare(0, 4, "kept") == 0));
    } else {
        (void)AppendJsonStringText(begin, end, out);
        // An escape never writes more than four bytes for the six it takes.
        Check(out.compare(0, 4, "kept") == 0 && out.size() - 4 <= static_cast<size_t>(end - begin));
    }
    return 0;
}
