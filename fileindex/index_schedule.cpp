#include "fileindex/index_schedule.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/change_monitor.h"
#include "fileindex/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/index_database.h"
#include "fileindex/index_search.h"
#include "fileindex/volume_reader.h"
#include "infra/diag_log.h"
#include "report/index_reports.h"
#include "shell/client_info.h"
#include "shell/settings.h"

namespace {

struct Schedule {
    bool loaded = false;
    int64_t lastScan = 0;
    int64_t interval = 0;
    std::atomic<bool> scanning{false};
    std::atomic<int32_t> accepted{0};
    std::deque<std::wstring> newPaths;
    uint32_t totalMs = 0;  // never reset while the program runs
    clock_t lastHotRefresh = clock();
};

Schedule& State() {
    static Schedule schedule;
    return schedule;
}

struct Pending {
    std::deque<PendingEntry> entries;
    std::vector<int> hidden;
};

// The order in which a pass stores its categories.
const wchar_t* const kStoreOrder[] = {L"software", L"video", L"document", L"music", L"picture", L"other"};

void ApplyRemovals(CFileIndex& index, const std::vector<std::wstring>& removed,
                   const std::vector<std::wstring>& changed) {
    std::wstring category;
    for (const auto& path : removed) {
        std::wstring folded = LowerKeepWide(path);
        if (index.Classify(folded, false, category) != -1) DeleteRecord(index.Database(category), folded);
    }
    for (const auto& path : changed) {
        std::wstring folded = LowerKeepWide(path);
        if (index.Classify(folded, false, category) != -1) RefreshHiddenFlag(index.Database(category), folded);
    }
}

void Take(CFileIndex& index, std::wstring path, bool scanning, int hidden, std::map<std::wstring, Pending>& pending) {
    std::wstring category;
    int32_t score = index.Classify(path, scanning, category);
    if (score == -1) return;
    if (scanning) State().accepted.fetch_add(1, std::memory_order_relaxed);
    Pending& list = pending[category];
    list.entries.push_back(PendingEntry{std::move(path), score});
    list.hidden.push_back(hidden);
}

void ClassifyScanned(CFileIndex& index, std::map<std::wstring, Pending>& pending) {
    size_t count = ScannedFileCount();
    for (size_t i = 0; i < count; ++i) {
        bool hidden = false;
        const wchar_t* path = BuildFilePath(i, hidden);
        if (path) Take(index, path, true, hidden ? 1 : 0, pending);
    }
}

void ClassifyNew(CFileIndex& index, std::map<std::wstring, Pending>& pending) {
    auto& paths = State().newPaths;
    while (!paths.empty()) {
        std::wstring path = LowerKeepWide(paths.front());
        paths.pop_front();
        Take(index, std::move(path), false, 0, pending);
    }
}

std::wstring Store(CFileIndex& index, std::map<std::wstring, Pending>& pending, bool scanning) {
    std::wstring timings;
    for (const wchar_t* category : kStoreOrder) {
        auto it = pending.find(category);
        if (it == pending.end() || it->second.entries.empty()) continue;
        DWORD start = ::GetTickCount();
        size_t count = it->second.entries.size();
        sqlite3* db = index.Database(category);
        InsertRecords(db, it->second.entries, &it->second.hidden, index.insertedCounter());
        if (scanning) {
            std::vector<std::wstring> paths;
            std::vector<int32_t> uses;
            SearchIndex(db, L".", ClientInfo::Instance().showHiddenFiles != 0, false, paths, uses);
        }
        DWORD elapsed = ::GetTickCount() - start;
        timings += L"&IndexFileName=" + std::wstring(category) + L"&IndexTime=" + std::to_wstring(elapsed) +
                   L"&Indexscount=" + std::to_wstring(count);
        State().totalMs += elapsed;
        if (std::wstring(category) == L"other") {
            timings += L"&IndexFileName=counts_time&IndexTime=" + std::to_wstring(State().totalMs);
        }
    }
    return timings;
}

void DumpCatalog(const wchar_t* head, size_t files) {
    if (ScanDump().enabled()) ScanDump().send(head + std::to_wstring(files));
}

}  // namespace

std::deque<std::wstring>& NewPaths() { return State().newPaths; }

void ResetScheduleForTesting() { State().loaded = false; }

int ScanIfDue() {
    Schedule& s = State();
    if (!s.loaded) {
        s.lastScan = static_cast<uint32_t>(ReadSettingInt(L"last_scan_timestamp", 0));
        s.interval = ReadSettingInt(L"scan_interval", 172800);
        s.loaded = true;
    }
    int64_t now = _time64(nullptr);
    if (now - s.lastScan < s.interval) return -1;
    s.scanning = true;
    ScanDump().send(L"type=scandisk|begin scan disk");
    ScanVolumes();
    ScanDump().send(L"type=scandisk|end scan disk");
    s.lastScan = now;
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(now));
    CFileIndex::Instance().insertedCounter() = 0;
    s.accepted = 0;
    return 0;
}

double ScanProgress() {
    const Schedule& s = State();
    if (!s.scanning.load(std::memory_order_relaxed)) return -1.0;
    int32_t accepted = s.accepted.load(std::memory_order_relaxed);
    if (accepted == 0) return 0.0;
    // Written by the worker while the window thread reads: a stale value only
    // shows an older percentage.
    int32_t inserted = *static_cast<volatile int32_t*>(&CFileIndex::Instance().insertedCounter());
    double share = static_cast<double>(inserted) / accepted;
    return share > 1.0 ? 1.0 : share;
}

int CatalogPass() {
    Schedule& s = State();
    CFileIndex& index = CFileIndex::Instance();
    WalkStep(s.newPaths);
    ScanIfDue();
    std::vector<std::wstring> removed, changed;
    CollectChanges(s.newPaths, removed, changed);
    ApplyRemovals(index, removed, changed);

    bool scanning = s.scanning;
    size_t files = scanning ? ScannedFileCount() : 0;
    DumpCatalog(L"type=catalogfile|begin catalog file,scan files=", files);
    std::map<std::wstring, Pending> pending;
    if (scanning) {
        ClassifyScanned(index, pending);
    } else {
        ClassifyNew(index, pending);
    }
    DumpCatalog(L"type=catalogfile|end catalog file,scan files=", files);

    std::wstring timings = Store(index, pending, scanning);
    if (scanning) {
        ReportIndexCreateTime(timings);
        ScanDump().send(timings);
        s.scanning = false;
        s.accepted = 0;
        ReleaseScanData();
    }
    clock_t now = clock();
    if ((now - s.lastHotRefresh) / 1000.0 > 600) {
        RefreshHotFolders();
        s.lastHotRefresh = now;
    }
    return 0;
}
