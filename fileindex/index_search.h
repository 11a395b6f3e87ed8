#pragma once
// Keyword searches over the category databases.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

int SearchIndex(sqlite3* db, const std::wstring& keyword, bool showHidden, bool prefix,
                std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts);
// The user search of a category, ranked.
int SearchCategory(const std::wstring& keyword, const std::wstring& category, std::vector<std::wstring>& paths);
int SearchCategoryUnranked(const std::wstring& keyword, const std::wstring& category, bool prefix,
                           std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts);
int TopFiles(int count, const std::wstring& category, std::vector<std::wstring>& paths);
int RefreshHotFolders();
