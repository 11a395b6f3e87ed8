/*
 * Text helpers built on Win32 code-page conversions: each conversion sizes its output with one
 * call and fills it with a second. Alongside are ASCII-only folding, space trimming, upper-case
 * hex, a path prefix-or-substring test and the ELF hash over UTF-16 units or sign-extended bytes.
 */
#include "catalog/sysinfo/text.h"

#include <windows.h>

namespace {

// The first call only measures; an empty input or a failed measure gives an empty text.
std::wstring ToWide(unsigned codePage, std::string_view narrow) {
    if (narrow.empty()) return {};
    int n = ::MultiByteToWideChar(codePage, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, narrow.data(), static_cast<int>(narrow.size()), out.data(), n);
    return out;
}

std::string ToNarrow(unsigned codePage, std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                  nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Shifts in one code unit and folds any top nibble back into bits 4 to 7 before clearing it. From
// h = 0, 'a' (97) gives 97.
uint32_t ElfStep(uint32_t h, uint32_t c) {
    h = (h << 4) + c;
    uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    return h & ~g;
}

}  // namespace

std::wstring GbkToWide(std::string_view narrow) { return ToWide(kGbkCodePage, narrow); }
std::string WideToGbk(std::wstring_view wide) { return ToNarrow(kGbkCodePage, wide); }
std::wstring Utf8ToWide(std::string_view narrow) { return ToWide(CP_UTF8, narrow); }
std::string WideToUtf8(std::wstring_view wide) { return ToNarrow(CP_UTF8, wide); }

std::wstring LowerKeepWide(std::wstring_view text) {
    std::wstring out(text);
    LowerKeepWideInPlace(out);
    return out;
}

void LowerKeepWideInPlace(std::wstring& text) {
    for (wchar_t& c : text) c = LowerKeepWide(c);
}

// "  ab " gives first 2, last 3, so the result is "ab"; all spaces give an empty text.
void TrimSpaces(std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    size_t last = text.find_last_not_of(L' ');
    text = text.substr(first, last - first + 1);
}

// Each byte gives two digits, high nibble first; {0x0A, 0xF1} gives "0AF1".
std::string HexUpper(const void* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(kDigits[p[i] >> 4]);
        out.push_back(kDigits[p[i] & 0x0F]);
    }
    return out;
}

// A pattern starting with a backslash matches anywhere in the path. Any other pattern is compared
// over the shorter length, so "c:\a" matches "c:\ab". The comparison is case-sensitive.
bool MatchPathPattern(std::wstring_view path, std::wstring_view pattern) {
    if (!pattern.empty() && pattern.front() == L'\\') return path.find(pattern) != std::wstring_view::npos;
    size_t n = path.size() < pattern.size() ? path.size() : pattern.size();
    return path.substr(0, n) == pattern.substr(0, n);
}

int32_t ElfHashWide(std::wstring_view text) {
    uint32_t h = 0;
    for (wchar_t c : text) h = ElfStep(h, static_cast<uint16_t>(c));
    return static_cast<int32_t>(h);
}

int32_t ElfHashBytes(std::string_view text) {
    uint32_t h = 0;
    // Bytes above 0x7F are sign-extended, so 0xC4 enters as 0xFFFFFFC4.
    for (char c : text) h = ElfStep(h, static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))));
    return static_cast<int32_t>(h);
}
