#pragma once
// Text helpers shared by the whole program: conversions between UTF-16, UTF-8
// and code page 936 (always named explicitly, never the ANSI page), ASCII-only
// case folding, trimming, hashing of paths and path pattern matching.

#include <cstdint>
#include <string>
#include <string_view>

constexpr unsigned kGbkCodePage = 936;

std::wstring GbkToWide(std::string_view narrow);
std::string WideToGbk(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view narrow);
std::string WideToUtf8(std::wstring_view wide);

// Folds "A"-"Z" only: CJK, full-width letters and everything else stay as they
// are, so folded paths compare exactly whatever the user's locale.
constexpr wchar_t LowerKeepWide(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}
std::wstring LowerKeepWide(std::wstring_view text);
void LowerKeepWideInPlace(std::wstring& text);

// Removes U+0020 from both ends; tabs and other white space stay.
void TrimSpaces(std::wstring& text);

std::string HexUpper(const void* bytes, size_t count);

bool MatchPathPattern(std::wstring_view path, std::wstring_view pattern);

// PJW/ELF hash over UTF-16 code units.
int32_t ElfHashWide(std::wstring_view text);
// The same over bytes, each byte sign-extended first: the index row ids
// depend on this exact arithmetic.
int32_t ElfHashBytes(std::string_view text);
