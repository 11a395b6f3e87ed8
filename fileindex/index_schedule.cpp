#include "fileindex/index_schedule.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/change_monitor.h"
#include "fileindex/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/index_database.h"
#include "fileindex/index_search.h"
#include "fileindex/row_batch.h"
#include "fileindex/scan_storer.h"
#include "fileindex/volume_reader.h"
#include "infra/diag_log.h"
#include "report/index_reports.h"
#include "shell/client_info.h"
#include "shell/settings.h"

namespace {

struct Pending {
    RowBatch rows;
    int failures = 0;  // commits that failed in a row
};

// By category name.
using PendingLists = std::map<std::wstring, Pending, std::less<>>;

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

// The category's list that took the path, or null.
PendingLists::value_type* Take(CFileIndex& index, std::wstring_view path, bool scanning, bool hidden,
                               PendingLists& pending) {
    const std::wstring* category = nullptr;
    int32_t score = index.Classify(path, scanning, category);
    if (score == -1) return nullptr;
    if (scanning) State().accepted.fetch_add(1, std::memory_order_relaxed);
    auto& list = *pending.try_emplace(*category).first;
    list.second.rows.Add(path, score, hidden);
    return &list;
}

void ClassifyNew(CFileIndex& index, PendingLists& pending) {
    auto& paths = State().newPaths;
    while (!paths.empty()) {
        std::wstring path = LowerKeepWide(paths.front());
        paths.pop_front();
        Take(index, path, false, false, pending);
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

// One pass's storing: a writer per category, so that a scan's categories
// can be stored chunk by chunk, and the time each category took.
struct PassStore {
    struct Category {
        std::unique_ptr<CategoryWriter> writer;
        DWORD ms = 0;
        size_t count = 0;
        bool failed = false;  // a commit failed: the rest waits for the next pass
    };
    std::map<std::wstring, Category> categories;
};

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

// Files between two looks at a stop request, between two hand-backs of the
// file blocks behind, and between two takings of the stored parts.
constexpr size_t kFilesPerStep = 4096;
// A category's first part of a scan is small, so that the storing thread
// starts soon after the scan's first files are classified.
constexpr size_t kFirstPartRows = 8192;
// Batches of stored parts kept for the next parts.
constexpr size_t kSpareBatches = 2;

// A scan's classification on the worker, beside its storing on a thread of
// its own: a category's rows go to the storer as soon as they fill one
// commit, so that the rows waiting never grow with the volume, and each part
// that comes back committed gives its rows to the names in memory.
class ScanCatalog {
public:
    ScanCatalog(CFileIndex& index, PendingLists& pending, PassStore& store)
        : partRows_(PartRowsOfEachCategory()),
          index_(index),
          pending_(pending),
          store_(store),
          storer_([this](ScanPart& part) { StorePart(part); },
                  [this](const std::wstring& category) { return index_.Names(index_.Database(category)); }) {}

    void Run() {
        try {
            Classify();
        } catch (...) {
            // The parts committed so far still reach the names.
            try {
                Finish();
            } catch (...) {
            }
            throw;
        }
        Finish();
    }

private:
    // Each file is classified once, and its block goes once every file of
    // it is passed.
    void Classify() {
        Schedule& s = State();
        size_t count = ScannedFileCount();
        s.scanTotal = count;
        for (size_t i = 0; i < count; ++i) {
            if (i % kFilesPerStep == 0) {
                ReleaseScannedFilesBefore(i);
                s.scanClassified = i;
                files_ = i;
                HandBack();
                if (index_.stopRequested()) return;
            }
            bool hidden = false;
            std::wstring_view path = ScannedFilePath(i, hidden);
            if (path.empty()) continue;
            auto* list = Take(index_, path, true, hidden, pending_);
            if (list && list->second.rows.size() >= PartRows(list->first)) Send(list->first, list->second, false);
        }
        s.scanClassified = count;
        files_ = count;
        // The folder paths are not needed any more either.
        ReleaseScanData();
        for (const wchar_t* category : kStoreOrder) {
            auto it = pending_.find(std::wstring_view(category));
            if (it != pending_.end()) Send(it->first, it->second, true);
        }
    }

    // Whole parts of the category's rows, and with `all` the rest too.
    void Send(const std::wstring& category, Pending& list, bool all) {
        if (failed_.count(category)) return;
        size_t part = PartRows(category);
        while (list.rows.size() >= part || (all && !list.rows.empty())) {
            ScanPart sent;
            sent.category = category;
            sent.rows = list.rows.size() <= part ? std::move(list.rows) : list.rows.TakeFront(part);
            if (!all && !spares_.empty()) {
                list.rows = std::move(spares_.back());
                spares_.pop_back();
            } else if (!all) {
                list.rows.ReserveLike(sent.rows);
            }
            storer_.Store(std::move(sent));
        }
    }

    // On the storer's thread: the pass's writers are its own until Finish.
    void StorePart(ScanPart& part) {
        PassStore::Category& done = store_.categories[part.category];
        if (done.failed || index_.stopRequested()) return;
        DWORD start = ::GetTickCount();
        done.count += part.rows.size();
        if (!done.writer) done.writer = std::make_unique<CategoryWriter>(index_.Database(part.category));
        part.committed = done.writer->StorePart(part.rows, index_.insertedCounter(), part.tables);
        partRows_.at(part.category).store(done.writer->RowsPerPart(), std::memory_order_relaxed);
        if (!part.committed && !index_.stopRequested()) part.failed = done.failed = true;
        done.ms += ::GetTickCount() - start;
    }

    // The rows the next part of a category takes, as its writer last said.
    size_t PartRows(const std::wstring& category) const {
        auto it = partRows_.find(category);
        return it == partRows_.end() ? kFirstPartRows : it->second.load(std::memory_order_relaxed);
    }

    // Parts that did not commit go back to their category, ahead of the rows
    // classified since.
    void HandBack() {
        for (ScanPart& part : storer_.TakeDone()) {
            if (part.committed) {
                DumpCatalog(L"type=catalogfile|stored chunk,scan files=", files_);
                // Memory a category's rows have filled once is filled again
                // without a fault per page.
                if (spares_.size() < kSpareBatches) {
                    part.rows.Reuse();
                    spares_.push_back(std::move(part.rows));
                }
                continue;
            }
            if (part.failed) failed_.insert(part.category);
            returned_[part.category].Append(part.rows);
        }
    }

    void Finish() {
        storer_.Finish();
        HandBack();
        for (auto& [category, rows] : returned_) {
            Pending& list = pending_[category];
            rows.Append(list.rows);
            list.rows = std::move(rows);
            if (failed_.count(category)) KeepOrDrop(category.c_str(), list);
        }
        returned_.clear();
    }

    // Written by the storing thread, read by the worker; a category not
    // stored yet has the first part size.
    static std::map<std::wstring, std::atomic<size_t>, std::less<>> PartRowsOfEachCategory() {
        std::map<std::wstring, std::atomic<size_t>, std::less<>> rows;
        for (const wchar_t* category : kFileCategories) rows[category] = kFirstPartRows;
        return rows;
    }

    std::map<std::wstring, std::atomic<size_t>, std::less<>> partRows_;
    CFileIndex& index_;
    PendingLists& pending_;
    PassStore& store_;
    std::map<std::wstring, RowBatch, std::less<>> returned_;
    std::set<std::wstring, std::less<>> failed_;
    size_t files_ = 0;  // classified so far, for the log
    std::vector<RowBatch> spares_;
    ScanStorer storer_;
};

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
    if (now - s.lastScan < s.interval) return -1;
    // A scan that fails is not tried again before the next start.
    s.lastScan = now;
    s.scanning = true;
    ScanDump().send(L"type=scandisk|begin scan disk");
    // Files whose extension no category takes are left out as they are read.
    VolumeReader().SetFileFilter([](std::wstring_view name) { return CFileIndex::Instance().HasIndexedExtension(name); });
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
        ScanCatalog(index, pending, store).Run();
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
