#pragma once
// Reading a small file of the data folder whole, with a bound on its size so
// that a file grown by someone else is refused rather than read.

#include <windows.h>

#include <string>

// False when the file is missing, unreadable or larger than `largest` bytes.
bool ReadSmallFile(const std::wstring& path, DWORD largest, std::string& bytes);
