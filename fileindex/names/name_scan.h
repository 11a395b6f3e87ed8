#pragma once
// The byte search under the substring search of the names in memory: it
// finds a keyword in megabytes of names, sixteen positions at a time where
// the processor has SSE2, one at a time elsewhere.

#include <string_view>

// The first occurrence of `key` (not empty) in [from, end), or end.
const char* FindKey(const char* from, const char* end, std::string_view key);
