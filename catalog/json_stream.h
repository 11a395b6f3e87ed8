#pragma once
// Reads a JSON document in one pass into a flat table of nodes over one text
// store, without an allocation per value: a rule file holds up to a million
// values, and a tree of separately allocated values cost most of its load.
// The reading takes what the program always took (comments, trailing commas,
// any value as the document, anything after that value ignored) and refuses
// everything else.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Deeper documents are refused: the reading and the flattening both recurse.
constexpr unsigned kJsonDepthLimit = 256;
// Texts beyond this are refused, which keeps every offset in 32 bits.
constexpr size_t kMaxJsonTextBytes = 64u * 1024u * 1024u;
// The flattened paths of all values together (".a.b[0]" and so on): a small
// document with a long name over many values would otherwise spell that name
// out once per value.
constexpr uint64_t kMaxJsonPathBytes = 64u * 1024u * 1024u;

enum class JsonKind : uint32_t { kScalar, kArray, kObject };

// Nodes follow document order, each container directly followed by its
// subtree, so a container's first child is the node after it.
struct JsonNode {
    uint32_t name;  // object members: offset of the decoded name in the text store
    uint32_t nameSize : 30;
    uint32_t kind : 2;  // a JsonKind
    uint32_t value;  // scalars: offset of the value text; containers: the index past the subtree
    uint32_t valueSize;  // scalars: size of the value text; containers: the number of children

    JsonKind Kind() const { return static_cast<JsonKind>(kind); }
    // The index of the next sibling.
    uint32_t End(uint32_t self) const { return Kind() == JsonKind::kScalar ? self + 1 : value; }
};

struct JsonDocument {
    std::vector<JsonNode> nodes;  // nodes[0] is the document's value
    std::string texts;            // decoded names, strings, and number texts as printed

    std::string_view Name(const JsonNode& node) const { return {texts.data() + node.name, node.nameSize}; }
    std::string_view Value(const JsonNode& node) const { return {texts.data() + node.value, node.valueSize}; }
};

// false (document left in an unspecified state) for a text the reading
// refuses: invalid, nested deeper than kJsonDepthLimit, longer than
// kMaxJsonTextBytes, or with flattened paths beyond kMaxJsonPathBytes.
[[nodiscard]] bool ReadJsonDocument(std::string_view text, JsonDocument& document);
