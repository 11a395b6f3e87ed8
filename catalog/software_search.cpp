#include "catalog/software_search.h"

#include <set>
#include <unordered_set>

#include "catalog/path_parts.h"
#include "catalog/shell_folders.h"
#include "catalog/software_catalog.h"
#include "catalog/software_ranking.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/index_search.h"

namespace {

constexpr int64_t kUsageWeight = 1000;
constexpr size_t kHitsBeforeShellFolders = 3;
constexpr size_t kHitsForShellInsertion = 6;

// Short ASCII names would match nearly everything as substrings.
bool UsesPrefixMatch(const std::wstring& name) { return name.size() <= 2 && name[0] <= 0x7F; }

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
                              std::vector<int32_t>& usageCounts) {
                               return SearchCategoryUnranked(keyword, L"software", prefix, paths, usageCounts);
                           }};
}

int ScoreMatches(const SoftwareRanking& ranking, ScoreMap& map, const std::wstring& name, bool isKeyword) {
    if (name.empty()) return 0;
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    ranking.lookup(name, UsesPrefixMatch(name), paths, counts);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::wstring& path = paths[i];
        const std::wstring stem = PathStem(path);
        int64_t score = kUsageWeight * int64_t{i < counts.size() ? counts[i] : 0};
        if (isKeyword) score += 200;
        if (ranking.catalog.IsCatalogued(path)) score += 200;
        if (ranking.catalog.IsRunning(stem)) score += 200;
        if (ranking.rules.IsLaunched(stem)) score += 100;
        map.emplace(score, path);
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
    for (const std::wstring& name : names) ScoreMatches(ranking, map, name, name == trimmed);
    std::unordered_set<int32_t> seen;
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        if (!seen.insert(ElfHashWide(it->second)).second) continue;
        hits.push_back(SoftwareHit{ranking.rules.Describe(PathStem(it->second)), it->second});
    }
    AddShellFolders(trimmed, hits);
    return 0;
}

int TopSoftwareIn(const SoftwareRanking& ranking, int count, std::vector<SoftwareHit>& hits) {
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    ranking.lookup(L".exe", false, paths, counts);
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
        hits.push_back(SoftwareHit{ranking.rules.Describe(PathStem(it->second)), it->second});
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
