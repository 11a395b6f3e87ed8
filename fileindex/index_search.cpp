/*
 * Searches a category's names in memory for a keyword and turns the stored rows into existing file
 * paths with their use counts. SearchIndex and SearchIndexGraded parse filters out of the keyword,
 * choose reading or forgiving matching, ask the category's NameTable for hits, and append whatever
 * KeepExisting finds on disk. SearchCategory ranks those hits by use count, folder bonus and match
 * grade, then drops hidden entries and puts the pick first. TopFiles and RefreshHotFolders reuse
 * the "." keyword to read the most used entries.
 */
#include "fileindex/index_search.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/hidden_entries.h"
#include "fileindex/keyword_picks.h"
#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/keyword_filters.h"
#include "fileindex/names/pinyin_match.h"
#include "infra/diag_log.h"
#include "shell/client_info.h"
#include "shell/settings.h"

namespace {

// The count handed to every NameTable::Find call below.
constexpr int kRowsPerTable = 16;

// "c:", "d:", ... for paths stored without their drive.
const std::vector<std::wstring>& DriveNames() {
    // Built once, on the first call, and kept for the rest of the run; a root such as "C:\"
    // becomes "c:".
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> out;
        for (std::wstring root : FixedDrives()) {
            if (!root.empty() && root.back() == L'\\') root.pop_back();
            out.push_back(LowerKeepWide(root));
        }
        return out;
    }();
    return names;
}

// Paths of two characters or fewer give nothing. A path with a drive is kept only if the file
// exists. A path without one is tried on every fixed drive, so "\a\b.txt" may yield both
// "c:\a\b.txt" and "d:\a\b.txt", each with the same usage.
void KeepExisting(const std::wstring& path, int32_t usage, std::vector<std::wstring>& paths,
                  std::vector<int32_t>& usageCounts) {
    if (path.size() <= 2) return;
    if (path[1] == L':') {
        if (IsExistingFile(path)) {
            paths.push_back(path);
            usageCounts.push_back(usage);
        }
        return;
    }
    for (const auto& drive : DriveNames()) {
        std::wstring full = drive + path;
        if (IsExistingFile(full)) {
            paths.push_back(full);
            usageCounts.push_back(usage);
        }
    }
}

// Only the paths this call appended are passed in, not those already in the caller's vector.
void DumpResults(const std::vector<std::wstring>& paths) {
    condition_dump& dump = ScanDump();
    if (!dump.enabled()) return;
    dump.send(L"type=searchrecord|begin results");
    for (const auto& path : paths) dump.send(path);
    dump.send(L"type=searchrecord|end results");
}

// The words of a keyword that are not filters match the names as a keyword
// without filters does.
const KeywordFilters* FiltersOrNone(const KeywordFilters& filters) { return filters.empty() ? nullptr : &filters; }

bool ShowHiddenSetting() { return ClientInfo::Instance().showHiddenFiles != 0; }

}  // namespace

// Appends to paths and usageCounts rather than replacing them; -1 when there is no database or no
// name table for it. Readings are tried only when the caller passes literal.
int SearchIndex(sqlite3* db, const std::wstring& keyword, bool showHidden, bool prefix,
                std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts, std::vector<char>* literal) {
    condition_dump& dump = ScanDump();
    if (dump.enabled()) dump.send(L"type=searchrecord|begin transaction|keyword=" + keyword);
    NameTable* names = CFileIndex::Instance().Names(db);
    if (!db || !names) return -1;
    const std::string typed = WideToUtf8(keyword);
    const KeywordFilters filters = KeywordFilters::Parse(typed);
    const std::string& key = filters.empty() ? typed : filters.words();
    PinyinKeyword pinyin;
    // Filter words are parsed out first, so readings are prepared for the remaining words only.
    bool byReadings = literal && pinyin.Prepare(key);
    std::vector<NameHit> rows = names->Find(key, prefix, showHidden, kRowsPerTable, byReadings ? &pinyin : nullptr,
                                            nullptr, FiltersOrNone(filters));
    size_t first = paths.size();
    for (const auto& row : rows) {
        // A row's priority gains 2^32 per use, so its upper half is the use count: 3 * 2^32 +
        // 99990 gives 3.
        KeepExisting(Utf8ToWide(row.path), static_cast<int32_t>(row.priority >> 32), paths, usageCounts);
        // KeepExisting may add zero, one or several paths per row; resizing to paths.size() gives
        // each new path the flag of the row it came from.
        if (literal) literal->resize(paths.size(), row.literal ? 1 : 0);
    }
    DumpResults(std::vector<std::wstring>(paths.begin() + static_cast<ptrdiff_t>(first), paths.end()));
    return 0;
}

// Read from the settings on every call, so a changed scheme applies to the next search.
MatchModes CurrentMatchModes() {
    PinyinSpelling spelling = PinyinSpellingNamed(WideToUtf8(ReadSettingString(L"shuangpin_scheme", L"")),
                                                  WideToUtf8(ReadSettingString(L"fuzzy_pinyin", L"")));
    return MatchModes{PinyinSearchOn(), FuzzySearchOn(), spelling};
}

int SearchIndexGraded(sqlite3* db, const std::wstring& keyword, bool showHidden, bool prefix, MatchModes modes,
                      std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts, std::vector<char>& grades) {
    condition_dump& dump = ScanDump();
    if (dump.enabled()) dump.send(L"type=searchrecord|begin transaction|keyword=" + keyword);
    NameTable* names = CFileIndex::Instance().Names(db);
    if (!db || !names) return -1;
    const std::string typed = WideToUtf8(keyword);
    const KeywordFilters filters = KeywordFilters::Parse(typed);
    const std::string& key = filters.empty() ? typed : filters.words();
    // A prefix search (one letter typed) keeps to the keyword and its readings.
    FuzzyKeyword fuzzy;
    // Forgiving matching and readings exclude each other: readings are prepared only when the
    // fuzzy keyword was not.
    bool forgiving = !prefix && fuzzy.Prepare(key, FuzzyKeyword::Modes{modes.pinyin, modes.fuzzy, modes.spelling});
    // One key alone may begin a syllable of the scheme; the pairs wait for a
    // second letter, as a pair found by one letter would outrank the rest.
    PinyinKeyword pinyin;
    // The second field of the spelling is passed as 0, leaving the fuzzy spelling of the settings
    // out of plain reading matches.
    bool byReadings = !forgiving && modes.pinyin && pinyin.Prepare(key, PinyinSpelling{modes.spelling.scheme, 0});
    std::vector<NameHit> rows = names->Find(key, prefix, showHidden, kRowsPerTable, byReadings ? &pinyin : nullptr,
                                            forgiving ? &fuzzy : nullptr, FiltersOrNone(filters));
    size_t first = paths.size();
    for (const auto& row : rows) {
        KeepExisting(Utf8ToWide(row.path), static_cast<int32_t>(row.priority >> 32), paths, usageCounts);
        // Keeps grades the same length as paths, as literal is kept in SearchIndex.
        grades.resize(paths.size(), static_cast<char>(row.grade));
    }
    DumpResults(std::vector<std::wstring>(paths.begin() + static_cast<ptrdiff_t>(first), paths.end()));
    return 0;
}

// Passing grades chooses the graded search; the modes are used only then. A keyword of spaces only
// adds nothing.
int SearchCategoryUnranked(const std::wstring& keyword, const std::wstring& category, bool prefix,
                           std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts,
                           std::vector<char>* grades, MatchModes modes) {
    std::wstring k = keyword;
    TrimSpaces(k);
    if (k.empty()) return 0;
    sqlite3* db = CFileIndex::Instance().Database(category);
    if (grades) {
        SearchIndexGraded(db, k, ShowHiddenSetting(), prefix, modes, paths, usageCounts, *grades);
    } else {
        SearchIndex(db, k, ShowHiddenSetting(), prefix, paths, usageCounts);
    }
    return 0;
}

int SearchCategory(const std::wstring& keyword, const std::wstring& category, std::vector<std::wstring>& paths) {
    std::wstring k = keyword;
    TrimSpaces(k);
    if (k.empty()) return 0;
    // Only a single ASCII character other than "." is a prefix search; "." itself lists a
    // category's entries.
    bool prefix = k.size() == 1 && k[0] < 128 && k[0] != L'.';
    std::vector<std::wstring> found;
    std::vector<int32_t> usage;
    std::vector<char> grades;
    CFileIndex& index = CFileIndex::Instance();
    // On failure the caller's paths stay as they were and 0 is still returned.
    if (SearchIndexGraded(index.Database(category), k, ShowHiddenSetting(), prefix, CurrentMatchModes(), found, usage,
                          grades) != 0)
        return 0;
    // Equal keys keep their arrival order; read backwards, the last comes
    // first. Each grade ranks in a map of its own, and at equal keys the
    // better grade's map gives way first.
    constexpr size_t kGrades = static_cast<size_t>(MatchGrade::kNone);
    std::multimap<int64_t, std::wstring> ranked[kGrades];
    for (size_t i = 0; i < found.size(); ++i) {
        // Use count dominates and the folder bonus breaks ties: 2 uses and a bonus of 15 rank as
        // 2015.
        int64_t key = int64_t{usage[i]} * 1000 + index.FolderBonus(found[i]);
        // Grades past the last known one share the last map.
        size_t grade = std::min(static_cast<size_t>(static_cast<unsigned char>(grades[i])), kGrades - 1);
        ranked[grade].emplace(key, std::move(found[i]));
    }
    // Names that only a 模糊音 pair spells come after all the others.
    std::multimap<int64_t, std::wstring>::reverse_iterator next[kGrades];
    for (size_t g = 0; g < kGrades; ++g) next[g] = ranked[g].rbegin();
    const size_t pair = static_cast<size_t>(MatchGrade::kPinyinPair);
    // Two merges: grades below the pair grade are interleaved by key, then the pair grade and any
    // above it are interleaved after them.
    for (size_t from : {size_t{0}, pair}) {
        size_t to = from == 0 ? pair : kGrades;
        for (;;) {
            size_t best = kGrades;
            for (size_t g = from; g < to; ++g) {
                // The strict comparison leaves a tie with the lower grade index already chosen.
                if (next[g] != ranked[g].rend() && (best == kGrades || next[g]->first > next[best]->first)) best = g;
            }
            if (best == kGrades) break;
            paths.push_back((next[best]++)->second);
        }
    }
    HiddenEntries::Instance().LeaveOut(paths);
    PutPickFirst(category, k, paths);
    return 0;
}

// A count of zero or less adds nothing; fewer than count are added when the category has fewer
// results.
int TopFiles(int count, const std::wstring& category, std::vector<std::wstring>& paths) {
    std::vector<std::wstring> all;
    SearchCategory(L".", category, all);
    for (size_t i = 0; i < all.size() && static_cast<int>(i) < count; ++i) paths.push_back(std::move(all[i]));
    return 0;
}

// Takes up to the first five results of each of four categories, in the order listed, and reduces
// each to its drive and folder.
int RefreshHotFolders() {
    CFileIndex& index = CFileIndex::Instance();
    std::vector<std::wstring> folders;
    std::set<int32_t> seen;
    for (const wchar_t* category : {L"document", L"music", L"video", L"picture"}) {
        std::vector<std::wstring> found;
        std::vector<int32_t> usage;
        SearchIndex(index.Database(category), L".", ShowHiddenSetting(), false, found, usage);
        for (size_t i = 0; i < found.size() && i < 5; ++i) {
            wchar_t drive[_MAX_DRIVE] = {};
            std::wstring dir(found[i].size() + 1, L'\0');
            _wsplitpath_s(found[i].c_str(), drive, _MAX_DRIVE, &dir[0], dir.size(), nullptr, 0, nullptr, 0);
            // "c:\music\a.mp3" gives "c:\music\".
            std::wstring folder = std::wstring(drive) + dir.c_str();
            // Folders are told apart by their hash, and the first one seen keeps its place.
            if (seen.insert(ElfHashWide(folder)).second) folders.push_back(std::move(folder));
        }
    }
    // The list built here replaces the index's hot folders as a whole.
    index.SetHotFolders(std::move(folders));
    return 0;
}
