#pragma once
// Keyword searches over the category databases.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fileindex/names/match_grade.h"
#include "fileindex/names/pinyin_spelling.h"

// The forgiving ways a keyword matches besides as typed; its words in any
// order always.
struct MatchModes {
    MatchModes(bool pinyinOn = false, bool fuzzyOn = false, PinyinSpelling spellingOf = {})
        : pinyin(pinyinOn), fuzzy(fuzzyOn), spelling(spellingOf) {}
    bool pinyin = false;  // the setting "pinyin_search"
    bool fuzzy = false;   // the setting "fuzzy_search": initials and slips
    // "shuangpin_scheme" and "fuzzy_pinyin": how else pinyin may be typed.
    PinyinSpelling spelling;
};
// The settings, read once a keystroke.
MatchModes CurrentMatchModes();

// With `literal`, the keyword is also matched as pinyin, and `literal` gets
// one flag a path: 1 when the name holds the keyword itself, 0 when only its
// readings spell it. Callers ask for it while the setting "pinyin_search"
// allows it, reading the setting once a keystroke.
int SearchIndex(sqlite3* db, const std::wstring& keyword, bool showHidden, bool prefix,
                std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts,
                std::vector<char>* literal = nullptr);
// The forgiving search: `grades` gets one MatchGrade a path. Slips are
// offered only when nothing matched otherwise.
int SearchIndexGraded(sqlite3* db, const std::wstring& keyword, bool showHidden, bool prefix, MatchModes modes,
                      std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts, std::vector<char>& grades);
// The user search of a category, ranked; at the same rank the better grade
// comes first.
int SearchCategory(const std::wstring& keyword, const std::wstring& category, std::vector<std::wstring>& paths);
int SearchCategoryUnranked(const std::wstring& keyword, const std::wstring& category, bool prefix,
                           std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts,
                           std::vector<char>* grades = nullptr, MatchModes modes = {});
int TopFiles(int count, const std::wstring& category, std::vector<std::wstring>& paths);
int RefreshHotFolders();
