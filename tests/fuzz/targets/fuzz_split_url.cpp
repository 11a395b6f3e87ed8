// The URL split of every request: parts within their bounds whatever the URL.

#include <cstdint>
#include <string>

#include "online/split_url.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string url(reinterpret_cast<const char*>(data), size);
    UrlParts parts;
    int result = SplitUrl(url, parts);
    Check(parts.host.size() <= kMaxUrlPart && parts.path.size() <= kMaxUrlPart);
    Check(parts.port >= 0 && parts.port <= 65535);
    Check(result != 0 || (!parts.path.empty() && parts.path[0] == '/'));
    return 0;
}
