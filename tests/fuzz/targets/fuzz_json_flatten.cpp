// A rule file as the program loads it (sealed envelope opened, text read,
// flattened into a path map): each path comes once, in ascending byte order.

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/json_path_map.h"
#include "online/decr_envelope.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    UnwrapDecrEnvelope(text);
    std::string last;
    bool first = true;
    uint64_t pathBytes = 0;
    int visited = ParseJsonPaths(text, [&](std::string_view path, std::string_view) {
        Check(first || std::string_view(last) < path);
        first = false;
        last.assign(path);
        pathBytes += path.size();
    });
    Check(visited != 0 || pathBytes <= kMaxJsonPathBytes);
    JsonPathMap map;
    Check(ParseJsonPathMap(text, map) == visited);
    return 0;
}
