// Insert rate and keystroke latency of the file index on a synthetic system
// drive. Run under the program's platform:
//   index_bench.exe [paths] [rows per searched category] [bare]
// ("bare" inserts without the search indexes, for comparison)
// Prints its figures; the databases go to a fresh folder that is removed.

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/index_database.h"
#include "fileindex/index_search.h"
#include "infra/data_folder.h"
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

void RemoveTree(const std::wstring& folder) {
    std::wstring from = folder;
    if (!from.empty() && from.back() == L'\\') from.pop_back();
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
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

void InsertBenchmark(size_t count, bool bare) {
    BenchFolder folder(L"insert");
    Clock::time_point start = Clock::now();
    SyntheticPaths generator(1);
    for (size_t i = 0; i < count; ++i) generator.Next();
    double generation = Seconds(start);

    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.OpenDatabases();
    if (bare) {
        for (const wchar_t* name : kFileCategories) DropSearchIndexes(index.Database(name));
    }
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

std::string QueryPlan(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    std::string plan;
    const char* sql = "explain query plan select * from fileindex0 where filename like '%se%' and filehide=0 "
                      "order by priority desc limit 0,50;";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return "?";
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        plan += "; ";
    }
    sqlite3_finalize(stmt);
    return plan;
}

struct Latency {
    double median;
    double p95;
};

Latency Measure(const std::wstring& keyword, const wchar_t* category, int runs) {
    std::vector<double> times;
    std::vector<std::wstring> paths;
    SearchCategory(keyword, category, paths);  // warm-up
    for (int i = 0; i < runs; ++i) {
        paths.clear();
        Clock::time_point start = Clock::now();
        SearchCategory(keyword, category, paths);
        times.push_back(Seconds(start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return Latency{times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)]};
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

void SearchBenchmark(size_t rows) {
    ExistenceCheckCost();
    BenchFolder folder(L"search");
    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.OpenDatabases();
    std::printf("filling document and picture with %zu rows each...\n", rows);
    FillCategory(L"document", {L".doc", L".docx", L".txt", L".pdf", L".xls", L".xlsx", L".ppt", L".chm"}, rows);
    FillCategory(L"picture", {L".jpg", L".png", L".gif", L".bmp", L".ico"}, rows);

    const wchar_t* const keywords[] = {L"s", L"se", L"set", L"报", L"报告", L"zqx"};
    const wchar_t* const shapes[] = {L"one letter (prefix)", L"two letters", L"three letters",
                                     L"one Chinese character", L"two Chinese characters", L"a miss"};
    for (bool indexed : {false, true}) {
        for (const wchar_t* category : {L"document", L"picture"}) {
            sqlite3* db = index.Database(category);
            indexed ? AddSearchIndexes(db) : DropSearchIndexes(db);
        }
        int runs = indexed ? 200 : 20;
        std::printf("%s:\n", indexed ? "with the search indexes and a 16 MB page cache" : "bare tables (before)");
        std::printf("  plan: %s\n", QueryPlan(index.Database(L"document")).c_str());
        for (const wchar_t* category : {L"document", L"picture"}) {
            std::printf("  SearchCategory on %ls (%zu rows), %d runs each:\n", category, rows, runs);
            for (size_t i = 0; i < 6; ++i) {
                Latency l = Measure(keywords[i], category, runs);
                std::printf("    %-24ls %-8s median %7.2f ms   p95 %7.2f ms\n", shapes[i],
                            WideToUtf8(keywords[i]).c_str(), l.median, l.p95);
            }
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    size_t paths = argc > 1 ? static_cast<size_t>(_wtoi64(argv[1])) : 1000000;
    size_t rows = argc > 2 ? static_cast<size_t>(_wtoi64(argv[2])) : 200000;
    bool bare = argc > 3 && std::wstring(argv[3]) == L"bare";
    try {
        if (paths) InsertBenchmark(paths, bare);
        if (rows) SearchBenchmark(rows);
    } catch (...) {
        std::printf("benchmark failed\n");
        return 1;
    }
    return 0;
}
