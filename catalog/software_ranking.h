#pragma once
// The ranking behind the software searches, with the index lookup, the
// catalogue and the rule store passed in.

#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalog/software_hit.h"
#include "fileindex/names/match_grade.h"
#include "fileindex/names/pinyin_spelling.h"

class CSoftwareCatalog;
class CSoftwareRules;

// Score to folded full path; equal scores keep their insertion order. The
// score is 64-bit so that a huge usage count cannot wrap round.
using ScoreMap = std::multimap<int64_t, std::wstring>;

// One score map per MatchGrade: at equal scores the better grade comes first.
using GradedScores = std::array<ScoreMap, static_cast<size_t>(MatchGrade::kNone)>;

// One query of the "software" database: full paths and their usage counts.
// With `grades`, the keyword is matched in the forgiving ways the ranking's
// settings allow, and each path gets its MatchGrade.
using SoftwareLookup = std::function<int(const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                                         std::vector<int32_t>& usageCounts, std::vector<char>* grades)>;

struct SoftwareRanking {
    CSoftwareCatalog& catalog;
    CSoftwareRules& rules;
    SoftwareLookup lookup;
    bool pinyin = false;  // the setting "pinyin_search" at the time of the search
    bool fuzzy = false;   // the setting "fuzzy_search" at the time of the search
    // "shuangpin_scheme" and "fuzzy_pinyin" at the time of the search.
    PinyinSpelling spelling = {};
};

// The process-wide catalogue and rule store over the "software" database.
SoftwareRanking DefaultSoftwareRanking();

// With `graded`, the name is matched in every forgiving way and each row
// is scored into the map of its grade.
int ScoreMatches(const SoftwareRanking& ranking, ScoreMap& map, const std::wstring& name, bool isKeyword,
                 GradedScores* graded = nullptr);
int SearchSoftwareIn(const SoftwareRanking& ranking, const std::wstring& keyword, std::vector<SoftwareHit>& hits);
int TopSoftwareIn(const SoftwareRanking& ranking, int count, std::vector<SoftwareHit>& hits);
