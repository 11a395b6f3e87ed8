#include "catalog/software_search.h"

#include <set>
#include <unordered_set>

#include "catalog/packaged_apps.h"
#include "catalog/path_parts.h"
#include "catalog/shell_folders.h"
#include "catalog/software_catalog.h"
#include "catalog/software_ranking.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/index_search.h"
#include "shell/settings.h"

namespace {

constexpr int64_t kUsageWeight = 1000;
constexpr size_t kHitsBeforeShellFolders = 3;
constexpr size_t kHitsForShellInsertion = 6;

// Short ASCII names would match nearly everything as substrings.
bool UsesPrefixMatch(const std::wstring& name) { return name.size() <= 2 && name[0] <= 0x7F; }

SoftwareHit HitOf(const SoftwareRanking& ranking, const std::wstring& path) {
    std::wstring app = PackagedAppName(path);
    return SoftwareHit{app.empty() ? ranking.rules.Describe(PathStem(path)) : app, path};
}

void AddShellFolders(const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    std::vector<SoftwareHit> folders;
    if (FindShellFolders(keyword, folders) == 0) return;
    auto at = hits.size() >= kHitsForShellInsertion ? hits.begin() + kHitsBeforeShellFolders : hits.end();
    hits.insert(at, folders.begin(), folders.end());
}

}  // namespace

SoftwareRanking DefaultSoftwareRanking() {
    return SoftwareRanking{CSoftwareCatalog::Instance(), CSoftwareRules::Instance(),
                           [](const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                              std::vector<int32_t>& usageCounts, std::vector<char>* literal) {
                               LookupPackagedApps(keyword, prefix, paths, usageCounts, literal);
                               return SearchCategoryUnranked(keyword, L"software", prefix, paths, usageCounts,
                                                             literal);
                           },
                           PinyinSearchOn()};
}

int ScoreMatches(const SoftwareRanking& ranking, ScoreMap& map, const std::wstring& name, bool isKeyword,
                 ScoreMap* pinyinOnly) {
    if (name.empty()) return 0;
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    std::vector<char> literal;
    ranking.lookup(name, UsesPrefixMatch(name), paths, counts, pinyinOnly ? &literal : nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::wstring& path = paths[i];
        const std::wstring stem = PathStem(path);
        int64_t score = kUsageWeight * int64_t{i < counts.size() ? counts[i] : 0};
        if (isKeyword) score += 200;
        if (ranking.catalog.IsCatalogued(path)) score += 200;
        if (ranking.catalog.IsRunning(stem)) score += 200;
        if (ranking.rules.IsLaunched(stem)) score += 100;
        bool byReadings = pinyinOnly && i < literal.size() && !literal[i];
        (byReadings ? *pinyinOnly : map).emplace(score, path);
    }
    return 0;
}

int SearchSoftwareIn(const SoftwareRanking& ranking, const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    std::wstring trimmed = keyword;
    TrimSpaces(trimmed);
    if (trimmed.empty()) return 0;
    std::set<std::wstring> names;
    ranking.rules.ExpandKeyword(trimmed, names);
    ScoreMap map;
    ScoreMap pinyinMap;  // what only the keyword's readings found
    for (const std::wstring& name : names) {
        bool isKeyword = name == trimmed;
        ScoreMatches(ranking, map, name, isKeyword, isKeyword && ranking.pinyin ? &pinyinMap : nullptr);
    }
    if (ranking.pinyin) {
        std::set<std::wstring> spelt;
        ranking.rules.ExpandKeywordByPinyin(trimmed, spelt);
        for (const std::wstring& name : spelt) {
            if (!names.count(name)) ScoreMatches(ranking, pinyinMap, name, false);
        }
    }
    // Highest score first; at equal scores literal matches first, and
    // within each map the pair inserted last.
    std::unordered_set<int32_t> seen;
    auto a = map.rbegin();
    auto b = pinyinMap.rbegin();
    while (a != map.rend() || b != pinyinMap.rend()) {
        bool takeLiteral = b == pinyinMap.rend() || (a != map.rend() && a->first >= b->first);
        const std::wstring& path = takeLiteral ? (a++)->second : (b++)->second;
        if (!seen.insert(ElfHashWide(path)).second) continue;
        hits.push_back(HitOf(ranking, path));
    }
    AddShellFolders(trimmed, hits);
    return 0;
}

int TopSoftwareIn(const SoftwareRanking& ranking, int count, std::vector<SoftwareHit>& hits) {
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    // Apps first: at equal scores the programs stay ahead of them.
    ListPackagedApps(paths, counts);
    ranking.lookup(L".exe", false, paths, counts, nullptr);
    ScoreMap map;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::wstring stem = PathStem(paths[i]);
        int64_t score = kUsageWeight * int64_t{i < counts.size() ? counts[i] : 0};
        if (ranking.rules.IsLaunched(stem)) score += 100;
        if (ranking.catalog.IsCatalogued(paths[i])) score += 300;
        if (stem == L"qq") score += 100;
        map.emplace(score, paths[i]);
    }
    int taken = 0;
    for (auto it = map.rbegin(); it != map.rend() && taken < count; ++it, ++taken)
        hits.push_back(HitOf(ranking, it->second));
    return 0;
}

int SearchSoftware(const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    try {
        return SearchSoftwareIn(DefaultSoftwareRanking(), keyword, hits);
    } catch (...) {
        return 0;
    }
}

int TopSoftware(int count, std::vector<SoftwareHit>& hits) {
    try {
        return TopSoftwareIn(DefaultSoftwareRanking(), count, hits);
    } catch (...) {
        return 0;
    }
}
