#pragma once
// The data folder "<profile>\quendo\" holds everything the program writes.

#include <string>

// With a trailing backslash.
std::wstring DataFolderPath();
// Tests point the whole program at a scratch folder; an empty text goes back
// to the profile folder.
void SetDataFolderForTesting(const std::wstring& folder);
