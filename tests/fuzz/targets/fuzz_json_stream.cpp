// The one-pass reading of a rule file: any text is read or refused, and a
// document read holds nodes that frame each other and texts inside its store.

#include <cstdint>
#include <string_view>

#include "catalog/json_stream.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonDocument document;
    if (!ReadJsonDocument(text, document)) return 0;
    const auto& nodes = document.nodes;
    Check(!nodes.empty());
    Check(nodes[0].End(0) == nodes.size());
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const JsonNode& node = nodes[i];
        Check(uint64_t{node.name} + node.nameSize <= document.texts.size());
        if (node.Kind() == JsonKind::kScalar) {
            Check(uint64_t{node.value} + node.valueSize <= document.texts.size());
            continue;
        }
        // A container's children follow it, one after the other, up to its end.
        Check(node.value > i && node.value <= nodes.size());
        uint32_t children = 0;
        for (uint32_t child = i + 1; child < node.value; child = nodes[child].End(child)) {
            Check(nodes[child].End(child) <= node.value);
            ++children;
        }
        Check(children == node.valueSize);
    }
    return 0;
}
