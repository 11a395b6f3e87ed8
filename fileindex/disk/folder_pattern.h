#pragma once
// Whether a folder lies inside an excluded folder. A pattern that begins with
// a backslash is a folder name met anywhere; any other pattern is a folder
// and holds itself and everything below it, never a folder above it or one
// whose name merely begins the same way.

#include <string>
#include <string_view>
#include <vector>

// `folder` is folded and ends with a backslash.
bool IsFolderWithin(std::wstring_view folder, std::wstring_view pattern);
bool IsFolderWithinAny(std::wstring_view folder, const std::vector<std::wstring>& patterns);
