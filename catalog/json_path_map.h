#pragma once
// Every JSON document the program reads is flattened into paths such as
// ".a.b[0]" mapped to value texts, in unsigned byte order of the paths.

#include <map>
#include <string>

using JsonPathMap = std::map<std::string, std::string>;

// Rule files are a few kilobytes; anything far beyond that is refused before
// parsing, so a hostile file cannot exhaust a 32-bit address space.
constexpr size_t kMaxJsonFileBytes = 8u * 1024u * 1024u;
// Deeper documents are refused: the parser and the flattening both recurse.
constexpr unsigned kJsonDepthLimit = 256;

// 0, or -1 (map untouched) for a missing, empty, oversized, unreadable or
// invalid file. Sealed files are opened first.
int LoadJsonPathMap(const std::wstring& path, JsonPathMap& map);
// 0, or -1 (map untouched) for an empty or invalid text. Existing paths keep
// their values.
int ParseJsonPathMap(const std::string& text, JsonPathMap& map);
