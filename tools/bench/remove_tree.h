#pragma once
// Removes a benchmark's scratch folder with everything in it.

#include <string>

// `folder` with or without its trailing backslash; a missing one is no error.
void RemoveTree(const std::wstring& folder);
