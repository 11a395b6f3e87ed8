#pragma once
// Every JSON document the program reads is flattened into paths such as
// ".a.b[0]" mapped to value texts, in unsigned byte order of the paths.

#include <map>
#include <string>
#include <string_view>

#include "catalog/json_flatten.h"

using JsonPathMap = std::map<std::string, std::string>;

// Rule files are a few kilobytes; anything far beyond that is refused before
// parsing, so a hostile file cannot exhaust a 32-bit address space.
constexpr size_t kMaxJsonFileBytes = 8u * 1024u * 1024u;

// 0, or -1 (map untouched) for a missing, empty, oversized, unreadable or
// invalid file. Sealed files are opened first.
int LoadJsonPathMap(const std::wstring& path, JsonPathMap& map);
// 0, or -1 (map untouched) for an empty or invalid text. Existing paths keep
// their values.
int ParseJsonPathMap(const std::string& text, JsonPathMap& map);

// The same without a map: each path and its value handed over once, in the
// map's order. -1 where the map forms give -1, and then nothing was handed
// over unless the visitor itself threw.
int LoadJsonPaths(const std::wstring& path, const JsonPathVisitor& visit);
int ParseJsonPaths(std::string_view text, const JsonPathVisitor& visit);
