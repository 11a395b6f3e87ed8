/*
 * Tests excluded-folder patterns against one folded folder path.
 */
#include "fileindex/disk/folder_pattern.h"

bool IsFolderWithin(std::wstring_view folder, std::wstring_view pattern) {
    if (pattern.empty()) return false;
    if (pattern.front() == L'\\') return folder.find(pattern) != std::wstring_view::npos;
    if (folder.size() < pattern.size() || folder.substr(0, pattern.size()) != pattern) return false;
    // The next character must be a backslash: pattern "c:\ab" holds "c:\ab\" but not "c:\abc\".
    return pattern.back() == L'\\' || folder.size() == pattern.size() || folder[pattern.size()] == L'\\';
}

bool IsFolderWithinAny(std::wstring_view folder, const std::vector<std::wstring>& patterns) {
    for (const auto& pattern : patterns) {
        if (IsFolderWithin(folder, pattern)) return true;
    }
    return false;
}
