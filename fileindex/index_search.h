#pragma once
// Keyword searches over the category databases.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

// With `literal`, the keyword is also matched as pinyin, and `literal` gets
// one flag a path: 1 when the name holds the keyword itself, 0 when only its
// readings spell it. Callers ask for it while the setting "pinyin_search"
// allows it, reading the setting once a keystroke.
int SearchIndex(sqlite3* db, const std::wstring& keyword, bool showHidden, bool prefix,
                std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts,
                std::vector<char>* literal = nullptr);
// The user search of a category, ranked; with "pinyin_search" on,
// pinyin-only matches come after literal ones of the same rank.
int SearchCategory(const std::wstring& keyword, const std::wstring& category, std::vector<std::wstring>& paths);
int SearchCategoryUnranked(const std::wstring& keyword, const std::wstring& category, bool prefix,
                           std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts,
                           std::vector<char>* literal = nullptr);
int TopFiles(int count, const std::wstring& category, std::vector<std::wstring>& paths);
int RefreshHotFolders();
