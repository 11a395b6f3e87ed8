#pragma once
// Ctrl+D's quick delete: the file goes to the recycle bin, without a
// question, so a slip of the key can be undone. Folders are left alone.

#include <string>

// 0 when the file went to the recycle bin, -1 otherwise.
int MoveFileToRecycleBin(const std::wstring& path);
