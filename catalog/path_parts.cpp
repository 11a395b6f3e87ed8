/*
 * Splits a path at its last slash or backslash, then splits the name part at its last dot:
 * "C:\a\b.tar.gz" gives "C:\a\", "b.tar" and ".gz".
 */
#include "catalog/path_parts.h"

namespace {

size_t NameStart(std::wstring_view path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? 0 : slash + 1;
}

}  // namespace

std::wstring PathFolder(std::wstring_view path) { return std::wstring(path.substr(0, NameStart(path))); }

std::wstring PathStem(std::wstring_view path) {
    std::wstring_view name = path.substr(NameStart(path));
    return std::wstring(name.substr(0, name.rfind(L'.')));
}

std::wstring PathExtension(std::wstring_view path) {
    std::wstring_view name = path.substr(NameStart(path));
    size_t dot = name.rfind(L'.');
    // A name without a dot has no extension and keeps its whole text as the stem.
    return dot == std::wstring_view::npos ? std::wstring() : std::wstring(name.substr(dot));
}
