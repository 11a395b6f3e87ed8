/*
 * Answers software searches. SearchSoftwareIn expands the trimmed keyword into related names and
 * looks each one up through ranking.lookup (packaged apps, then the "software" database). Each
 * path is scored into a per-grade map, and pinyin, pinyin-pair, forgiving and slip matches are
 * added the same way. The maps are then merged into hits; shell folders are inserted, hidden
 * entries removed, and the learned pick moved to the front. TopSoftwareIn ranks every .exe row and
 * app by usage. The public wrappers build a ranking from the current settings and turn exceptions
 * into 0.
 */
#include "catalog/software_search.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_set>

#include "catalog/packaged_apps.h"
#include "catalog/path_parts.h"
#include "catalog/shell_folders.h"
#include "catalog/software_catalog.h"
#include "catalog/software_ranking.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/hidden_entries.h"
#include "fileindex/index_search.h"
#include "fileindex/keyword_picks.h"
#include "shell/settings.h"

namespace {

// Usage dominates: a single use is worth 1000, more than all the bonuses together (700 at most in
// ScoreMatches, 500 at most in TopSoftwareIn).
constexpr int64_t kUsageWeight = 1000;
// With six or more hits, shell folders go after the third hit; with fewer, they go at the end.
constexpr size_t kHitsBeforeShellFolders = 3;
constexpr size_t kHitsForShellInsertion = 6;

// Short ASCII names would match nearly everything as substrings.
bool UsesPrefixMatch(const std::wstring& name) { return name.size() <= 2 && name[0] <= 0x7F; }

// A packaged app shows its app name. Any other path shows the description of its stem, or the stem
// itself when there is none.
SoftwareHit HitOf(const SoftwareRanking& ranking, const std::wstring& path) {
    std::wstring app = PackagedAppName(path);
    return SoftwareHit{app.empty() ? ranking.rules.Describe(PathStem(path)) : app, path};
}

// The entry learned for the keyword first, the others in their order; one
// not found this time only while its program is there.
void PutPickFirst(const SoftwareRanking& ranking, const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    const std::wstring pick = KeywordPicks::Instance().Pick(L"software", keyword);
    // When nothing has been learned for the keyword, the order is left alone.
    if (pick.empty()) return;
    auto at = std::find_if(hits.begin(), hits.end(), [&](const SoftwareHit& hit) { return hit.target == pick; });
    // Rotating moves only the pick: A B P C becomes P A B C.
    if (at != hits.end()) std::rotate(hits.begin(), at, at + 1);
    else if (IsExistingFile(pick)) hits.insert(hits.begin(), HitOf(ranking, pick));
}

void AddShellFolders(const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    std::vector<SoftwareHit> folders;
    // A return of 0 from FindShellFolders leaves the hits untouched.
    if (FindShellFolders(keyword, folders) == 0) return;
    // With 8 hits the folders go in at index 3; with 5 hits they are appended.
    auto at = hits.size() >= kHitsForShellInsertion ? hits.begin() + kHitsBeforeShellFolders : hits.end();
    hits.insert(at, folders.begin(), folders.end());
}

// Relation keys (display names of shortcuts among them) that hold the
// keyword's words in any order or its initials; when nothing matched in any
// way, the keys that hold it with one slip.
void AddForgivingRelations(const SoftwareRanking& ranking, const std::wstring& keyword,
                           const std::set<std::wstring>& names, GradedScores& graded) {
    // This forgiving pass runs without slips; names that ExpandKeyword already gave are skipped,
    // since they were scored literally.
    std::map<std::wstring, MatchGrade> related;
    ranking.rules.ExpandKeywordForgiving(keyword, ranking.pinyin, ranking.fuzzy, false, related);
    for (const auto& [name, grade] : related) {
        if (!names.count(name)) ScoreMatches(ranking, graded[static_cast<size_t>(grade)], name, false);
    }
    ScoreMap& slips = graded[static_cast<size_t>(MatchGrade::kSlip)];
    bool matched = false;
    // Every map below kSlip counts here, including those the keyword's own graded lookup filled.
    for (size_t g = 0; g < static_cast<size_t>(MatchGrade::kSlip); ++g) matched = matched || !graded[g].empty();
    if (matched) {
        // Slip rows, including any that came from the keyword's own lookup, are dropped as soon as
        // anything better matched.
        slips.clear();
        return;
    }
    // Slip matching needs fuzzy search on, and this second call forces the fuzzy mode for the slip
    // pass.
    if (!ranking.fuzzy) return;
    related.clear();
    ranking.rules.ExpandKeywordForgiving(keyword, ranking.pinyin, true, true, related);
    for (const auto& [name, grade] : related) ScoreMatches(ranking, slips, name, false);
}

// Highest score first; at equal scores the better grade, and within a grade
// the pair inserted last; what only a 模糊音 pair spells after all the rest.
// A path comes once, with its best place.
void AppendGraded(const SoftwareRanking& ranking, GradedScores& graded, std::vector<SoftwareHit>& hits) {
    // Paths are remembered by hash, so a later path whose hash equals that of one already shown is
    // skipped too.
    std::unordered_set<int32_t> seen;
    // Each map has its own cursor, starting at its highest score.
    std::array<ScoreMap::reverse_iterator, std::tuple_size<GradedScores>::value> next;
    for (size_t g = 0; g < graded.size(); ++g) next[g] = graded[g].rbegin();
    const size_t pair = static_cast<size_t>(MatchGrade::kPinyinPair);
    // There are two passes: grades below kPinyinPair are merged first, then kPinyinPair and the
    // grades after it, so pair-only matches always trail.
    for (size_t from : {size_t{0}, pair}) {
        size_t to = from == 0 ? pair : graded.size();
        for (;;) {
            size_t best = graded.size();
            for (size_t g = from; g < to; ++g) {
                // The strict ">" gives ties to the lower grade index. With grade 0 holding {1200}
                // and grade 2 holding {1200, 2000}, the order is 2000 (grade 2), 1200 (grade 0),
                // 1200 (grade 2).
                if (next[g] != graded[g].rend() && (best == graded.size() || next[g]->first > next[best]->first)) best = g;
            }
            if (best == graded.size()) break;
            // Walking a multimap in reverse puts the pair inserted last first among equal scores.
            const std::wstring& path = (next[best]++)->second;
            if (!seen.insert(ElfHashWide(path)).second) continue;
            hits.push_back(HitOf(ranking, path));
        }
    }
}

}  // namespace

SoftwareRanking DefaultSoftwareRanking() {
    // The settings are read once per ranking, and the lambda keeps its own copy.
    MatchModes modes = CurrentMatchModes();
    return SoftwareRanking{CSoftwareCatalog::Instance(), CSoftwareRules::Instance(),
                           [modes](const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                                   std::vector<int32_t>& usageCounts, std::vector<char>* grades) {
                               // The apps come first, found by their readings only while pinyin
                               // search is on.
                               std::vector<char> literal;
                               size_t first = paths.size();
                               // The literal flags are asked for only when grades are wanted and
                               // pinyin search is on.
                               LookupPackagedApps(keyword, prefix, paths, usageCounts,
                                                  grades && modes.pinyin ? &literal : nullptr);
                               for (size_t i = first; grades && i < paths.size(); ++i) {
                                   // An app whose literal flag is 0 was found by its readings
                                   // only, and is graded kPinyin. Without a flag it is graded
                                   // kElsewhere.
                                   bool byReadings = i - first < literal.size() && !literal[i - first];
                                   grades->push_back(
                                       static_cast<char>(byReadings ? MatchGrade::kPinyin : MatchGrade::kElsewhere));
                               }
                               // Database rows are appended after the apps, into the same vectors.
                               return SearchCategoryUnranked(keyword, L"software", prefix, paths, usageCounts,
                                                             grades, modes);
                           },
                           modes.pinyin, modes.fuzzy, modes.spelling};
}

int ScoreMatches(const SoftwareRanking& ranking, ScoreMap& map, const std::wstring& name, bool isKeyword,
                 GradedScores* graded) {
    // An empty name gives nothing; this check also keeps UsesPrefixMatch from reading name[0] of
    // an empty string.
    if (name.empty()) return 0;
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    std::vector<char> grades;
    ranking.lookup(name, UsesPrefixMatch(name), paths, counts, graded ? &grades : nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::wstring& path = paths[i];
        const std::wstring stem = PathStem(path);
        // A row without a count scores 0 for usage. Three uses, being the keyword and being
        // catalogued gives 3000 + 200 + 200 = 3400.
        int64_t score = kUsageWeight * int64_t{i < counts.size() ? counts[i] : 0};
        if (isKeyword) score += 200;
        if (ranking.catalog.IsCatalogued(path)) score += 200;
        if (ranking.catalog.IsRunning(stem)) score += 200;
        if (ranking.rules.IsLaunched(stem)) score += 100;
        // Without graded, every row goes to map. With graded, a row goes to the map of its grade;
        // a row lacking a grade, or with a grade past the array, falls back to map.
        size_t grade = graded && i < grades.size() ? static_cast<unsigned char>(grades[i]) : graded ? graded->size() : 0;
        (graded && grade < graded->size() ? (*graded)[grade] : map).emplace(score, path);
    }
    return 0;
}

int SearchSoftwareIn(const SoftwareRanking& ranking, const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    std::wstring trimmed = keyword;
    TrimSpaces(trimmed);
    // A keyword of spaces only gives no hits.
    if (trimmed.empty()) return 0;
    std::set<std::wstring> names;
    ranking.rules.ExpandKeyword(trimmed, names);
    GradedScores graded;
    // Related names go into the kElsewhere slot.
    ScoreMap& literal = graded[static_cast<size_t>(MatchGrade::kElsewhere)];
    for (const std::wstring& name : names) {
        bool isKeyword = name == trimmed;
        // Only the keyword itself gets graded placement and the +200 bonus; every related name
        // lands in kElsewhere.
        ScoreMatches(ranking, literal, name, isKeyword, isKeyword ? &graded : nullptr);
    }
    if (ranking.pinyin) {
        std::set<std::wstring> spelt;
        // The first pass uses the scheme alone, with no fuzzy-sound pairs.
        ranking.rules.ExpandKeywordByPinyin(trimmed, spelt, PinyinSpelling{ranking.spelling.scheme, 0});
        for (const std::wstring& name : spelt) {
            if (!names.count(name)) ScoreMatches(ranking, graded[static_cast<size_t>(MatchGrade::kPinyin)], name, false);
        }
        std::set<std::wstring> paired;
        // Pairs run only when some are set. The skip below leaves the pair map with names reached
        // only through a pair.
        if (ranking.spelling.pairs != 0) ranking.rules.ExpandKeywordByPinyin(trimmed, paired, ranking.spelling);
        for (const std::wstring& name : paired) {
            if (!names.count(name) && !spelt.count(name))
                ScoreMatches(ranking, graded[static_cast<size_t>(MatchGrade::kPinyinPair)], name, false);
        }
    }
    AddForgivingRelations(ranking, trimmed, names, graded);
    AppendGraded(ranking, graded, hits);
    // Shell folders are placed after ranking, so their position comes from the hit count alone.
    AddShellFolders(trimmed, hits);
    HiddenEntries::Instance().LeaveOut(hits);
    // The pick is handled last, so nothing after it can move it from the front.
    PutPickFirst(ranking, trimmed, hits);
    return 0;
}

int TopSoftwareIn(const SoftwareRanking& ranking, int count, std::vector<SoftwareHit>& hits) {
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    // Apps first: at equal scores the programs stay ahead of them.
    ListPackagedApps(paths, counts);
    // ".exe" is matched as a substring, not a prefix, and the rows are appended after the apps.
    ranking.lookup(L".exe", false, paths, counts, nullptr);
    ScoreMap map;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::wstring stem = PathStem(paths[i]);
        int64_t score = kUsageWeight * int64_t{i < counts.size() ? counts[i] : 0};
        if (ranking.rules.IsLaunched(stem)) score += 100;
        // Being catalogued is worth 300 here, against 200 in ScoreMatches.
        if (ranking.catalog.IsCatalogued(paths[i])) score += 300;
        if (stem == L"qq") score += 100;
        map.emplace(score, paths[i]);
    }
    const HiddenEntries& hidden = HiddenEntries::Instance();
    int taken = 0;
    // Hidden paths are skipped without counting against `count`; a count of 0 or less adds
    // nothing.
    for (auto it = map.rbegin(); it != map.rend() && taken < count; ++it) {
        if (hidden.IsHidden(it->second)) continue;
        hits.push_back(HitOf(ranking, it->second));
        ++taken;
    }
    return 0;
}

int SearchSoftware(const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    try {
        return SearchSoftwareIn(DefaultSoftwareRanking(), keyword, hits);
    } catch (...) {
        // Hits appended before the exception stay in the vector.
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
