#pragma once
// The ranking behind the software searches, with the index lookup, the
// catalogue and the rule store passed in.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalog/software_hit.h"

class CSoftwareCatalog;
class CSoftwareRules;

// Score to folded full path; equal scores keep their insertion order. The
// score is 64-bit so that a huge usage count cannot wrap round.
using ScoreMap = std::multimap<int64_t, std::wstring>;

// One query of the "software" database: full paths and their usage counts.
// With `literal`, the keyword is matched as pinyin as well, and each path is
// flagged 1 when its name holds the keyword itself, 0 when only its readings
// spell it.
using SoftwareLookup = std::function<int(const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                                         std::vector<int32_t>& usageCounts, std::vector<char>* literal)>;

struct SoftwareRanking {
    CSoftwareCatalog& catalog;
    CSoftwareRules& rules;
    SoftwareLookup lookup;
    bool pinyin = false;  // the setting "pinyin_search" at the time of the search
};

// The process-wide catalogue and rule store over the "software" database.
SoftwareRanking DefaultSoftwareRanking();

// With pinyinOnly, the name is matched as pinyin as well and the rows only
// its readings find are scored into that map.
int ScoreMatches(const SoftwareRanking& ranking, ScoreMap& map, const std::wstring& name, bool isKeyword,
                 ScoreMap* pinyinOnly = nullptr);
int SearchSoftwareIn(const SoftwareRanking& ranking, const std::wstring& keyword, std::vector<SoftwareHit>& hits);
int TopSoftwareIn(const SoftwareRanking& ranking, int count, std::vector<SoftwareHit>& hits);
