#pragma once
// Ctrl+D's quick delete: the file goes to the recycle bin, without a
// question, so a slip of the key can be undone. A file the bin cannot take
// (too big for it, the bin turned off for its drive, a network drive) is
// never lost without the user's word: the shell asks first. Folders are left
// alone.

#include <windows.h>

#include <string>

// 0 when the file is gone (to the bin, or for good once the user agreed),
// -1 otherwise. The shell's question is owned by `owner`.
int MoveFileToRecycleBin(const std::wstring& path, HWND owner);
