#pragma once
// Where things are: special folders, the program folder, the fixed drives.
// Failures give an empty text, as the system leaves the buffer.

#include <string>
#include <vector>

std::wstring SpecialFolderPath(int csidl);  // ends with a backslash
std::wstring WindowsFolderPath();
std::wstring ProfileFolderPath();
std::wstring ModuleFolderPath();
std::wstring SystemFolderPath();
std::wstring TempFolderPath();  // long form, ends with a backslash
std::vector<std::wstring> FixedDrives();
