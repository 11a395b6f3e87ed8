// Insert rate and keystroke latency of the file index on a synthetic system
// drive. Run under the program's platform:
//   index_bench.exe [paths] [rows per searched category]
// Prints its figures; the databases go to a fresh folder that is removed.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"
#include "fileindex/index_search.h"
#include "fileindex/keyword_picks.h"
#include "fileindex/names/fuzzy_keyword.h"
#include "infra/data_folder.h"
#include "tools/bench/remove_tree.h"
#include "tools/bench/synthetic_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double PeakWorkingSetMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// A data folder of the benchmark's own, removed at the end.
class BenchFolder {
public:
    explicit BenchFolder(const wchar_t* name)
        : path_(TempFolderPath() + L"quendo-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + name + L"\\") {
        ::CreateDirectoryW(path_.c_str(), nullptr);
        SetDataFolderForTesting(path_);
    }
    ~BenchFolder() {
        CFileIndex::Instance().CloseDatabases();
        SetDataFolderForTesting(L"");
        RemoveTree(path_);
    }

private:
    std::wstring path_;
};

void InsertBenchmark(size_t count) {
    BenchFolder folder(L"insert");
    Clock::time_point start = Clock::now();
    SyntheticPaths generator(1);
    for (size_t i = 0; i < count; ++i) generator.Next();
    double generation = Seconds(start);

    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.OpenDatabases();
    index.BuildGlobalList();
    index.BuildPictureOtherList();
    index.BuildDocumentList();

    // The same paths again, generated on the fly; their generation time is
    // taken off below.
    SyntheticPaths again(1);
    start = Clock::now();
    std::map<std::wstring, std::deque<PendingEntry>> accepted;
    std::wstring category;
    for (size_t i = 0; i < count; ++i) {
        std::wstring path = again.Next();
        int32_t score = index.Classify(path, true, category);
        if (score >= 0) accepted[category].push_back(PendingEntry{std::move(path), score});
    }
    double classified = Seconds(start) - generation;
    size_t stored = 0;
    for (auto& [name, entries] : accepted) {
        stored += entries.size();
        std::printf("  %-9ls %8zu accepted\n", name.c_str(), entries.size());
        InsertRecords(index.Database(name), entries, nullptr, index.insertedCounter());
    }
    double total = Seconds(start) - generation;
    std::printf("generating %zu paths takes %.2f s (not counted)\n", count, generation);
    std::printf("classify: %zu paths in %.2f s (%.0f paths/s)\n", count, classified, count / classified);
    std::printf("classify + insert: %zu paths (%zu stored) in %.2f s = %.0f paths/s\n", count, stored, total,
                count / total);
    std::printf("peak working set: %.1f MB\n", PeakWorkingSetMb());
}

// The five LIKE queries a keystroke used to run against the tables, for
// comparison with the names in memory.
double SqlScanMs(sqlite3* db, const std::wstring& keyword) {
    Clock::time_point start = Clock::now();
    std::string pattern = "%" + WideToUtf8(keyword) + "%";
    for (int t = 0; t < 5; ++t) {
        std::string sql = "select * from fileindex" + std::to_string(t) +
                          " where filename like ?1 and filehide=0 order by priority desc limit 0,50;";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
        sqlite3_bind_text(stmt, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        for (int budget = 16; budget > 0 && sqlite3_step(stmt) == SQLITE_ROW; --budget) {
        }
        sqlite3_finalize(stmt);
    }
    return Seconds(start) * 1000.0;
}

struct Latency {
    double median;
    double p95;
};

Latency Measure(const std::wstring& keyword, const wchar_t* category, int runs) {
    std::vector<double> times;
    std::vector<std::wstring> paths;
    SearchCategory(keyword, category, paths);  // warm-up
    CFileIndex& index = CFileIndex::Instance();
    NameTable* names = index.Names(index.Database(category));
    for (int i = 0; i < runs; ++i) {
        paths.clear();
        if (names) names->ForgetAnswers();
        Clock::time_point start = Clock::now();
        SearchCategory(keyword, category, paths);
        times.push_back(Seconds(start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return Latency{times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)]};
}

// The median time of the in-memory name search alone, without the existence
// checks of the rows it picks.
double FindMs(const std::wstring& keyword, const wchar_t* category) {
    CFileIndex& index = CFileIndex::Instance();
    NameTable* names = index.Names(index.Database(category));
    bool prefix = keyword.size() == 1 && keyword[0] < 128;
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        names->ForgetAnswers();
        Clock::time_point start = Clock::now();
        names->Find(WideToUtf8(keyword), prefix, false, 16);
        times.push_back(Seconds(start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[10];
}

// One keystroke's in-memory search in every forgiving way, the keyword
// prepared anew as a keystroke does, in ms.
double ForgivingKeystrokeMs(NameTable* names, const std::string& key) {
    Clock::time_point start = Clock::now();
    FuzzyKeyword fuzzy;
    fuzzy.Prepare(key, FuzzyKeyword::Modes{true, true});
    names->Find(key, false, false, 16, nullptr, &fuzzy);
    return Seconds(start) * 1000.0;
}

// A search that no keyword of the figures types on from: the next one
// starts afresh, as a keyword pasted or typed after clearing the box, and
// none is answered from the answers kept for a keyword asked again.
void ForgetTyping(NameTable* names) {
    ForgivingKeystrokeMs(names, "~~");
    names->ForgetAnswers();
}

// A keyword alone, each run after a search it does not type on from:
// median and 95th percentile.
Latency FindForgivingMs(const std::wstring& keyword, NameTable* names) {
    std::vector<double> times;
    for (int i = 0; i < 41; ++i) {
        ForgetTyping(names);
        times.push_back(ForgivingKeystrokeMs(names, WideToUtf8(keyword)));
    }
    std::sort(times.begin(), times.end());
    return Latency{times[times.size() / 2], times[times.size() * 95 / 100]};
}

struct Spread {
    double median;
    double p95;
    double worst;
};

Spread SpreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return Spread{times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

// Each kind of keyword with every prefix a user types on the way to it:
// each prefix alone (its median and 95th percentile over runs, of which
// the 95th percentile and the worst over the prefixes), and the prefixes
// typed one after the other from an empty box (every keystroke's time).
void ForgivingFigures(const wchar_t* category, size_t rows) {
    struct Kind {
        const wchar_t* label;
        std::vector<std::wstring> keywords;
    };
    const Kind kinds[] = {
        {L"one word", {L"report", L"backup", L"config", L"plugins"}},
        {L"several words", {L"data report", L"music 2", L"tools sdk", L"报告 photo"}},
        {L"initials", {L"sc", L"dr", L"mu", L"rp2", L"ptv"}},
        {L"one slip", {L"reprot", L"bakcup", L"confgi", L"plugnis", L"framwork"}},
        {L"pinyin", {L"baogao", L"gz", L"wendang", L"xmbf", L"huiyi"}},
    };
    CFileIndex& index = CFileIndex::Instance();
    NameTable* names = index.Names(index.Database(category));
    std::printf("forgiving search of the names alone on %ls (%zu rows), every prefix of the keywords:\n", category, rows);
    for (const Kind& kind : kinds) {
        std::vector<double> medians;
        std::vector<double> p95s;
        std::vector<double> typed;
        for (const std::wstring& keyword : kind.keywords) {
            for (size_t n = 1; n <= keyword.size(); ++n) {
                Latency l = FindForgivingMs(keyword.substr(0, n), names);
                medians.push_back(l.median);
                p95s.push_back(l.p95);
            }
            for (int round = 0; round < 9; ++round) {
                ForgetTyping(names);
                for (size_t n = 1; n <= keyword.size(); ++n)
                    typed.push_back(ForgivingKeystrokeMs(names, WideToUtf8(keyword.substr(0, n))));
            }
        }
        Spread alone = SpreadOf(p95s);
        Spread inOrder = SpreadOf(typed);
        std::printf("  %-14ls %3zu keystrokes alone: median %6.2f ms, p95 %6.2f ms, worst p95 %6.2f ms; "
                    "typed in order: median %6.2f ms, p95 %6.2f ms, worst %6.2f ms\n",
                    kind.label, medians.size(), SpreadOf(medians).median, alone.p95, alone.worst, inOrder.median,
                    inOrder.p95, inOrder.worst);
    }
}

void FillCategory(const wchar_t* category, const std::vector<const wchar_t*>& extensions, size_t rows) {
    SyntheticPaths generator(7);
    std::deque<PendingEntry> entries;
    for (size_t i = 0; i < rows; ++i) entries.push_back(PendingEntry{generator.NextWithExtension(extensions), 0});
    int32_t counter = 0;
    InsertRecords(CFileIndex::Instance().Database(category), entries, nullptr, counter);
}

// Every row a query returns costs one attribute read: the floor under the
// latency of a query that finds its 80 rows.
void ExistenceCheckCost() {
    const int count = 2000;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::wstring path = L"c:\\users\\zhang\\documents\\missing" + std::to_wstring(i) + L".doc";
        ::GetFileAttributesW(path.c_str());
    }
    double each = Seconds(start) * 1e6 / count;
    std::printf("existence check: %.1f us per path, %.2f ms for 80 rows\n", each, each * 80 / 1000.0);
}

// What the rows' names and paths take as zero-ended texts, the floor of any
// structure that keeps them as they are.
double PlainTextBytesPerRow(CFileIndex& index) {
    size_t bytes = 0;
    size_t rows = 0;
    for (const wchar_t* category : kFileCategories) {
        sqlite3* db = index.Database(category);
        for (int t = 0; t < 5 && db; ++t) {
            std::string sql = "select count(*),sum(length(cast(filename as blob))+length(cast(fullpath as blob))+2) "
                              "from fileindex" + std::to_string(t) + ";";
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                rows += static_cast<size_t>(sqlite3_column_int64(stmt, 0));
                bytes += static_cast<size_t>(sqlite3_column_int64(stmt, 1));
            }
            sqlite3_finalize(stmt);
        }
    }
    return rows ? static_cast<double>(bytes) / rows : 0.0;
}

// Keywords with filter words, each alone as SearchCategory answers it.
void FilterFigures(size_t rows, int runs) {
    const wchar_t* const keywords[] = {L"ext:pdf 报告", L"*.txt report",  L"ext:chm",      L"ext:doc;xls 会议",
                                       L"工作\\报告",  L"documents\\ 计划", L"c:\\src\\ ext:pdf", L"d:\\"};
    const wchar_t* const shapes[] = {L"extension and a word",     L"*.ext and a word", L"an extension alone",
                                     L"two extensions and a word", L"folder\\name",  L"path and a word",
                                     L"path and extension",       L"a drive without rows"};
    std::printf("SearchCategory on document (%zu rows) with filter words, %d runs each:\n", rows, runs);
    for (size_t i = 0; i < std::size(keywords); ++i) {
        Latency l = Measure(keywords[i], L"document", runs);
        std::printf("  %-26ls %-22s median %7.2f ms   p95 %7.2f ms\n", shapes[i], WideToUtf8(keywords[i]).c_str(),
                    l.median, l.p95);
    }
}

// The keywords of the figures above again, with 2,000 picks learned in
// each searched category: each keyword begins learned ones, and the entry
// picked is not among its rows (its file is tried).
void PickFigures(size_t rows, int runs, const wchar_t* const (&keywords)[6], const wchar_t* const (&shapes)[6]) {
    KeywordPicks& picks = KeywordPicks::Instance();
    Clock::time_point start = Clock::now();
    for (const wchar_t* category : {L"document", L"picture"}) {
        for (size_t i = 0; i < KeywordPicks::kMostPerCategory; ++i) {
            picks.Learn(category, std::wstring(keywords[i % 6]) + std::to_wstring(i),
                        L"c:\\users\\zhang\\documents\\picked" + std::to_wstring(i) + L".doc");
        }
    }
    std::printf("learning 2 x %zu picks: %.1f ms each (the file rewritten every time)\n",
                KeywordPicks::kMostPerCategory, Seconds(start) * 1000.0 / (2 * KeywordPicks::kMostPerCategory));
    for (const wchar_t* category : {L"document", L"picture"}) {
        std::printf("SearchCategory on %ls (%zu rows) with %zu picks learned, %d runs each:\n", category, rows,
                    picks.size(category), runs);
        for (size_t i = 0; i < 6; ++i) {
            Latency l = Measure(keywords[i], category, runs);
            std::printf("  %-24ls %-8s median %7.2f ms   p95 %7.2f ms\n", shapes[i],
                        WideToUtf8(keywords[i]).c_str(), l.median, l.p95);
        }
    }
    picks.ClearAll();
}

void SearchBenchmark(size_t rows) {
    ExistenceCheckCost();
    BenchFolder folder(L"search");
    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.OpenDatabases();
    std::printf("filling document and picture with %zu rows each...\n", rows);
    FillCategory(L"document", {L".doc", L".docx", L".txt", L".pdf", L".xls", L".xlsx", L".ppt", L".chm"}, rows);
    FillCategory(L"picture", {L".jpg", L".png", L".gif", L".bmp", L".ico"}, rows);

    // Opening loads every row's name into memory.
    index.CloseDatabases();
    Clock::time_point start = Clock::now();
    index.OpenDatabases();
    double load = Seconds(start);
    size_t rowsInMemory = 0;
    size_t bytes = 0;
    for (const wchar_t* name : kFileCategories) {
        NameTable* names = index.Names(index.Database(name));
        rowsInMemory += names ? names->rows() : 0;
        bytes += names ? names->bytes() : 0;
    }
    std::printf("opening the six databases: %.3f s for %zu rows, names in memory %.1f MB\n", load, rowsInMemory,
                bytes / (1024.0 * 1024.0));
    std::printf("names in memory: %.1f bytes per row (the same rows' names and paths as plain texts: %.1f bytes "
                "per row; the names before this structure: about 110 bytes per row)\n",
                rowsInMemory ? static_cast<double>(bytes) / rowsInMemory : 0.0, PlainTextBytesPerRow(index));

    const wchar_t* const keywords[] = {L"s", L"se", L"set", L"报", L"报告", L"zqx"};
    const wchar_t* const shapes[] = {L"one letter (prefix)", L"two letters", L"three letters",
                                     L"one Chinese character", L"two Chinese characters", L"a miss"};
    const int runs = 200;
    for (const wchar_t* category : {L"document", L"picture"}) {
        std::printf("SearchCategory on %ls (%zu rows), %d runs each:\n", category, rows, runs);
        for (size_t i = 0; i < 6; ++i) {
            Latency l = Measure(keywords[i], category, runs);
            std::printf("  %-24ls %-8s median %7.2f ms   p95 %7.2f ms   (names alone %5.2f ms)\n", shapes[i],
                        WideToUtf8(keywords[i]).c_str(), l.median, l.p95, FindMs(keywords[i], category));
        }
    }
    for (const wchar_t* category : {L"document", L"picture"}) ForgivingFigures(category, rows);
    FilterFigures(rows, runs);
    PickFigures(rows, runs, keywords, shapes);
    std::printf("for comparison, the five LIKE queries on the tables (document, 5 runs, median):\n");
    for (size_t i = 0; i < 6; ++i) {
        std::vector<double> times;
        for (int r = 0; r < 5; ++r) times.push_back(SqlScanMs(index.Database(L"document"), keywords[i]));
        std::sort(times.begin(), times.end());
        std::printf("  %-24ls %-8s median %7.2f ms\n", shapes[i], WideToUtf8(keywords[i]).c_str(), times[2]);
    }
    std::printf("peak working set: %.1f MB\n", PeakWorkingSetMb());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    size_t paths = argc > 1 ? static_cast<size_t>(_wtoi64(argv[1])) : 1000000;
    size_t rows = argc > 2 ? static_cast<size_t>(_wtoi64(argv[2])) : 200000;
    try {
        if (paths) InsertBenchmark(paths);
        if (rows) SearchBenchmark(rows);
    } catch (...) {
        std::printf("benchmark failed\n");
        return 1;
    }
    return 0;
}
