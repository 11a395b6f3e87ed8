#pragma once
// Pieces of a path as the catalogue uses them: the folder with its trailing
// separator, the file name without extension, the extension with its dot.

#include <string>
#include <string_view>

std::wstring PathFolder(std::wstring_view path);
std::wstring PathStem(std::wstring_view path);
std::wstring PathExtension(std::wstring_view path);
