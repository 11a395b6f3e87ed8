#pragma once
// When the monitor lost a root's changes, files removed meanwhile leave no
// word behind: listing the root again only finds what is there. Their rows
// are found among the stored rows under the root, by asking for each file.

#include <sqlite3.h>

#include <functional>
#include <string>

using FileGoneTest = std::function<bool(const std::wstring& path)>;

// True only when the system says the file or its folder does not exist; any
// other failure (access denied, a drive not ready) leaves the file in.
bool IsFileGone(const std::wstring& path);

// Removes from the category database, and from its names in memory, every
// row under the folded root (with its trailing backslash) whose file is gone;
// the rows of files still there keep their priority, use counts included.
// Nothing is removed while the root itself cannot be reached. The number of
// rows removed, or -1 when the database did not take the removal (its rows
// are then as they were).
int SweepRoot(sqlite3* db, const std::wstring& foldedRoot, const FileGoneTest& gone = IsFileGone);
