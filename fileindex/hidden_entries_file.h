#pragma once
// The entries the user hid ("不再显示"), kept in a small file of the data
// folder: UTF-8, one full path a line. A damaged file gives the paths before
// the damage; a hand-edited one may open with a byte-order mark and end
// without a line break.

#include <string>
#include <string_view>
#include <vector>

// The file in `folder` (which ends in a backslash).
std::wstring HiddenEntriesFilePath(const std::wstring& folder);
// The paths of the file's bytes, in order, each once (as they compare
// folded); reading stops at the first line that is not a path this program
// would write (bad UTF-8, a control character, too long, blank).
std::vector<std::wstring> ParseHiddenEntries(std::string_view bytes);
std::string FormatHiddenEntries(const std::vector<std::wstring>& paths);
// A missing, unreadable or oversized file gives none.
std::vector<std::wstring> ReadHiddenEntriesFile(const std::wstring& file);
// Replaces the file whole; 0, or -1 with the file as it was.
int WriteHiddenEntriesFile(const std::wstring& file, const std::vector<std::wstring>& paths);
// True for a path a line can hold: not blank, no control character, at most
// kLongestHiddenPath characters.
bool IsHideablePath(std::wstring_view path);
constexpr size_t kLongestHiddenPath = 32767;
