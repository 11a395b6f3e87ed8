// Reading and writing the file of hidden entries.

#include "fileindex/hidden_entries_file.h"

#include <windows.h>

#include <set>

#include "catalog/sysinfo/text.h"
#include "infra/win/file_read.h"
#include "infra/win/file_replace.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Far more hidden entries than anyone hides; a larger file is not ours.
constexpr DWORD kLargestFile = 16u << 20;

// The line's path, or an empty text when the line is not one: its bytes
// must come back from the path unchanged (the decoder replaces bad UTF-8).
std::wstring PathOfLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.size() > kLongestHiddenPath * 3) return {};
    std::wstring path = Utf8ToWide(line);
    if (!IsHideablePath(path) || WideToUtf8(path) != line) return {};
    return path;
}

}  // namespace

std::wstring HiddenEntriesFilePath(const std::wstring& folder) { return folder + L"hidden.txt"; }

bool IsHideablePath(std::wstring_view path) {
    if (path.empty() || path.size() > kLongestHiddenPath) return false;
    for (wchar_t c : path) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return path.find_first_not_of(L' ') != std::wstring_view::npos;
}

std::vector<std::wstring> ParseHiddenEntries(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    std::vector<std::wstring> paths;
    std::set<std::wstring> seen;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::wstring path = PathOfLine(bytes.substr(0, end));
        if (path.empty()) break;
        if (seen.insert(LowerKeepWide(path)).second) paths.push_back(std::move(path));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return paths;
}

std::string FormatHiddenEntries(const std::vector<std::wstring>& paths) {
    std::string bytes;
    for (const std::wstring& path : paths) {
        if (IsHideablePath(path)) bytes += WideToUtf8(path) + '\n';
    }
    return bytes;
}

std::vector<std::wstring> ReadHiddenEntriesFile(const std::wstring& file) {
    std::string bytes;
    if (!ReadSmallFile(file, kLargestFile, bytes)) return {};
    return ParseHiddenEntries(bytes);
}

int WriteHiddenEntriesFile(const std::wstring& file, const std::vector<std::wstring>& paths) {
    return ReplaceFileWhole(file, FormatHiddenEntries(paths));
}
