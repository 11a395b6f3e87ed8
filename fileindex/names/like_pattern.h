#pragma once
// The LIKE operator of the index queries, evaluated in memory: "%" matches
// any run of characters, "_" exactly one UTF-8 character, and ASCII letters
// match without regard to case; there is no escape character.

#include <string>
#include <string_view>

// ASCII letters lowered, every other byte kept: the folding under which LIKE
// compares.
std::string FoldAsciiCase(std::string_view text);
// True when any of the wildcards appears.
bool HasLikeWildcard(std::string_view pattern);
// Both sides already folded with FoldAsciiCase.
bool LikeMatches(std::string_view pattern, std::string_view text);
