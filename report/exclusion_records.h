#pragma once
// The usage record of a change to the folders left out of the index.

#include <string>

// ExcludedFoldersChanged: `action` "Add" or "Remove", and the entry as the
// list keeps it.
void ReportExcludedFoldersChanged(const std::wstring& action, const std::wstring& folder);
