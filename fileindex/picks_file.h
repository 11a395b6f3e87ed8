#pragma once
// The learned picks of one category in a small file of the data folder:
// UTF-8 lines "keyword<TAB>path", the oldest first, between a first line
// that names the format and a last line with their count and a hash of all
// before it. A file that is not whole gives no picks.

#include <string>
#include <vector>

struct StoredPick {
    std::wstring keyword;  // trimmed, ASCII letters lowered
    std::wstring path;     // folded, as the index stores it
};

// The file of a category in `folder` (which ends in a backslash).
std::wstring PicksFilePath(const std::wstring& folder, const std::wstring& category);
// A missing, unreadable, oversized or damaged file gives none.
std::vector<StoredPick> ReadPicksFile(const std::wstring& file);
// Replaces the file whole; 0, or -1 with the file as it was. Picks whose
// texts would break a line are left out.
int WritePicksFile(const std::wstring& file, const std::vector<StoredPick>& picks);
