#include "fileindex/schedule/index_schedule.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/disk/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"
#include "fileindex/index_search.h"
#include "fileindex/schedule/pass_store.h"
#include "fileindex/schedule/scan_catalog.h"
#include "fileindex/disk/volume_reader.h"
#include "infra/diag_log.h"
#include "report/index_reports.h"
#include "shell/client_info.h"
#include "shell/settings.h"

namespace {

// A category's entries are dropped after this many failed commits in a row.
constexpr int kMaxCommitFailures = 3;

struct Schedule {
    bool loaded = false;
    int64_t lastScan = 0;
    int64_t interval = 0;
    // The time of a scan whose files are not all stored yet: written as
    // "last_scan_timestamp" only once they are, so that a program ended
    // meanwhile scans again at its next start.
    int64_t scanStamp = 0;
    // Entries whose commit failed, tried again by the next passes.
    PendingLists retained;
    std::atomic<bool> scanning{false};
    std::atomic<int32_t> accepted{0};
    // Files of the scan classified so far, of all its files.
    std::atomic<size_t> scanClassified{0};
    std::atomic<size_t> scanTotal{0};
    std::deque<std::wstring> newPaths;
    uint32_t totalMs = 0;  // never reset while the program runs
    clock_t lastHotRefresh = clock();
};

Schedule& State() {
    static Schedule schedule;
    return schedule;
}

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

void ClassifyNew(CFileIndex& index, PendingLists& pending) {
    auto& paths = State().newPaths;
    while (!paths.empty()) {
        std::wstring path = LowerKeepWide(paths.front());
        paths.pop_front();
        TakePath(index, path, false, false, pending);
    }
}

// A failed commit keeps the category's entries for the next pass, up to
// kMaxCommitFailures times in a row.
void KeepOrDrop(const wchar_t* category, Pending& list) {
    if (++list.failures < kMaxCommitFailures) {
        DiagLog(L"catalog|" + std::wstring(category) + L" not stored, kept for the next pass, entries=" +
                std::to_wstring(list.rows.size()));
        return;
    }
    DiagLog(L"catalog|" + std::wstring(category) + L" dropped after " + std::to_wstring(list.failures) +
            L" failed commits, entries=" + std::to_wstring(list.rows.size()));
    list.rows.Clear();
    list.failures = 0;
    State().scanStamp = 0;  // the next start scans again
}

void DumpCatalog(const wchar_t* head, size_t files) {
    if (ScanDump().enabled()) ScanDump().send(head + std::to_wstring(files));
}

void StoreCategory(CFileIndex& index, const std::wstring& category, Pending& list, PassStore& store) {
    if (list.rows.empty()) return;
    PassStore::Category& done = store.categories[category];
    if (done.failed) return;
    DWORD start = ::GetTickCount();
    done.count += list.rows.size();
    if (!done.writer) done.writer = std::make_unique<CategoryWriter>(index.Database(category));
    if (done.writer->Store(list.rows, index.insertedCounter()) == 0) {
        list.failures = 0;
    } else if (!index.stopRequested()) {
        done.failed = true;
        KeepOrDrop(category.c_str(), list);
    }
    done.ms += ::GetTickCount() - start;
}

void StoreAll(CFileIndex& index, PendingLists& pending, PassStore& store) {
    for (const wchar_t* category : kStoreOrder) {
        if (index.stopRequested()) break;
        auto it = pending.find(std::wstring_view(category));
        if (it != pending.end()) StoreCategory(index, it->first, it->second, store);
    }
}

std::wstring FinishStore(CFileIndex& index, PassStore& store, bool scanning) {
    std::wstring timings;
    for (const wchar_t* category : kStoreOrder) {
        auto it = store.categories.find(category);
        if (it == store.categories.end()) continue;
        PassStore::Category& done = it->second;
        done.writer.reset();
        DWORD start = ::GetTickCount();
        if (scanning && !index.stopRequested()) {
            std::vector<std::wstring> paths;
            std::vector<int32_t> uses;
            SearchIndex(index.Database(category), L".", ClientInfo::Instance().showHiddenFiles != 0, false, paths,
                        uses);
        }
        DWORD elapsed = done.ms + (::GetTickCount() - start);
        timings += L"&IndexFileName=" + std::wstring(category) + L"&IndexTime=" + std::to_wstring(elapsed) +
                   L"&Indexscount=" + std::to_wstring(done.count);
        State().totalMs += elapsed;
        if (std::wstring(category) == L"other") {
            timings += L"&IndexFileName=counts_time&IndexTime=" + std::to_wstring(State().totalMs);
        }
    }
    return timings;
}

// What is left waits for the next pass; a scan counts as done once nothing
// of it is left.
void Retain(PendingLists& pending) {
    Schedule& s = State();
    s.retained.clear();
    for (auto& [category, list] : pending) {
        if (!list.rows.empty()) s.retained.emplace(category, std::move(list));
    }
    if (s.scanStamp != 0 && s.retained.empty() && !CFileIndex::Instance().stopRequested()) {
        WriteSettingInt(L"last_scan_timestamp", static_cast<int>(s.scanStamp));
        s.scanStamp = 0;
    }
}

void EndScan() {
    Schedule& s = State();
    s.scanning = false;
    s.accepted = 0;
    s.scanClassified = 0;
    s.scanTotal = 0;
    ReleaseScanData();
}

std::wstring Narrow(const char* text) {
    std::wstring out;
    for (; text && *text; ++text) out.push_back(static_cast<unsigned char>(*text));
    return out;
}

}  // namespace

std::deque<std::wstring>& NewPaths() { return State().newPaths; }

void ResetScheduleForTesting() {
    Schedule& s = State();
    s.loaded = false;
    s.scanStamp = 0;
    s.retained.clear();
}

int ScanIfDue() {
    Schedule& s = State();
    if (!s.loaded) {
        s.lastScan = static_cast<uint32_t>(ReadSettingInt(L"last_scan_timestamp", 0));
        s.interval = ReadSettingInt(L"scan_interval", 172800);
        s.loaded = true;
    }
    int64_t now = _time64(nullptr);
    // A category made anew is indexed again at once.
    bool requested = CFileIndex::Instance().TakeRescanRequest();
    if (!requested && now - s.lastScan < s.interval) return -1;
    // A scan that fails is not tried again before the next start.
    s.lastScan = now;
    s.scanning = true;
    ScanDump().send(L"type=scandisk|begin scan disk");
    // Files whose extension no category takes are left out as they are read.
    VolumeReader().SetFileFilter(
        [](std::wstring_view name) { return CFileIndex::Instance().HasIndexedExtension(name); });
    ScanVolumes();
    ScanDump().send(L"type=scandisk|end scan disk");
    s.scanStamp = now;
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
    // The scan is stored as it is classified: what is accepted so far is the
    // classified part's share of the whole.
    size_t total = s.scanTotal.load(std::memory_order_relaxed);
    if (total > 0) share *= static_cast<double>(s.scanClassified.load(std::memory_order_relaxed)) / total;
    return share > 1.0 ? 1.0 : share;
}

int ClassifyAndStore() {
    Schedule& s = State();
    CFileIndex& index = CFileIndex::Instance();
    bool scanning = s.scanning;
    size_t files = scanning ? ScannedFileRecordCount() : 0;
    DumpCatalog(L"type=catalogfile|begin catalog file,scan files=", files);
    PendingLists pending = std::move(s.retained);
    s.retained.clear();
    PassStore store;
    if (scanning) {
        ScanCatalog catalog(index, pending, store, {s.accepted, s.scanClassified, s.scanTotal});
        catalog.Run();
        for (const std::wstring& category : catalog.failed()) KeepOrDrop(category.c_str(), pending[category]);
    } else {
        ClassifyNew(index, pending);
    }
    DumpCatalog(L"type=catalogfile|end catalog file,scan files=", files);
    StoreAll(index, pending, store);

    std::wstring timings = FinishStore(index, store, scanning);
    Retain(pending);
    if (scanning) {
        if (!index.stopRequested()) {
            ReportIndexCreateTime(timings);
            ScanDump().send(timings);
        }
        EndScan();
    }
    return 0;
}

namespace {

int RunCatalogPass() {
    Schedule& s = State();
    CFileIndex& index = CFileIndex::Instance();
    index.RemakeDamaged();
    WalkStep(s.newPaths);
    ScanIfDue();
    if (index.stopRequested()) {
        s.scanStamp = 0;
        if (s.scanning) EndScan();
        return 0;
    }
    std::vector<std::wstring> removed, changed;
    CollectChanges(s.newPaths, removed, changed);
    ApplyRemovals(index, removed, changed);
    ClassifyAndStore();
    clock_t now = clock();
    if ((now - s.lastHotRefresh) / 1000.0 > 600) {
        RefreshHotFolders();
        s.lastHotRefresh = now;
    }
    return 0;
}

}  // namespace

// A pass that fails (above all for want of memory during a scan) gives up
// its scan and leaves the databases and the names in memory as they are; the
// next pass starts afresh. The scan's time is not written, so the next start
// scans again.
int CatalogPass() {
    std::wstring what;
    try {
        return RunCatalogPass();
    } catch (const std::exception& e) {
        what = Narrow(e.what());
    } catch (...) {
        what = L"unknown exception";
    }
    DiagLog(L"catalog|pass failed: " + what);
    Schedule& s = State();
    s.scanStamp = 0;
    if (s.scanning) EndScan();
    return -1;
}
