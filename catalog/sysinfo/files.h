#pragma once
// File and folder tests and the few raw file operations the index uses.

#include <windows.h>

#include <string>
#include <string_view>

bool IsExistingFile(const std::wstring& path);
bool IsExistingDirectory(const std::wstring& path);
bool EnsureDirectory(const std::wstring& path);
// -1 for an empty text; otherwise ends the text with a separator, 0.
int AppendBackslash(std::wstring& text);
bool HasExtension(std::wstring_view path, std::wstring_view extension);
bool IsRecycleBinName(std::wstring_view name);

HANDLE OpenReadWrite(const std::wstring& path);
DWORD WriteAll(HANDLE file, std::string_view bytes);
DWORD ReadChunk(HANDLE file, std::string& text);
DWORD FileSize(HANDLE file);
int CloseFile(HANDLE file);
std::wstring ExpandEnvironment(const std::wstring& text);
