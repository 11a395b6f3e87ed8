#pragma once
// The texts a result row shows.

#include <string>

constexpr size_t kShortenLimit = 60;

// A long path loses its middle folders ("c:\a\b\...\file.txt") so that it
// fits one row; addresses and paths under 60 characters stay whole.
std::wstring ShortenPath(const std::wstring& path);
// Names longer than 60 characters keep their last 60.
std::wstring RowName(const std::wstring& name);
// The file name with its extension, as the row shows a file.
std::wstring FileNameOf(const std::wstring& path);
// The single row shown when nothing was found.
std::wstring NotFoundText(const std::wstring& engine, const std::wstring& text);
