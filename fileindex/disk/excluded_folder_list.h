#pragma once
// The list of left-out folders as the settings dialog edits it: the setting
// "exclude_folders", entries separated by "|". Each change is written at
// once, sends its usage record and wakes the worker, which takes the rows
// of newly left-out folders out of the index and lists the folders of an
// entry taken out of the list again.

#include <string>
#include <vector>

// The entries as the user wrote them (trimmed), in order, each once.
std::vector<std::wstring> ReadExcludedFolderEntries();
// 0 when the entry joined the list, 1 when the list held it already (as the
// entries compare, folded), -1 when it is blank or the setting could not be
// written.
int AddExcludedFolder(const std::wstring& entry);
// 0 when the entry left the list, 1 when the list did not hold it, -1 when
// the setting could not be written.
int RemoveExcludedFolder(const std::wstring& entry);
