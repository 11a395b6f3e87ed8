#include "fileindex/schedule/index_schedule.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/disk/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/store/compaction.h"
#include "fileindex/store/index_database.h"
#include "fileindex/index_search.h"
#include "fileindex/schedule/exclusion_pass.h"
#include "fileindex/schedule/pass_store.h"
#include "fileindex/schedule/pass_wait.h"
#include "fileindex/schedule/root_sweep.h"
#include "fileindex/schedule/scan_catalog.h"
#include "fileindex/disk/volume_reader.h"
#include "infra/diag_log.h"
#include "report/index_reports.h"
#include "shell/client_info.h"
#include "shell/settings.h"

namespace {

// A category whose database failed (a full disk above all) is tried again
// after a pause that doubles with every failure in a row, up to a minute.
constexpr DWORD kFirstRetryMs = 2000;
constexpr DWORD kLongestRetryMs = 60000;

// The next try of a category whose database failed.
struct Retry {
    DWORD at = 0;     // GetTickCount of the next try
    DWORD pause = 0;  // 0 while the category stores
};

// A volume whose changes the monitor lost is scanned again, but not sooner
// than this after its last scan began: on a busy disk a long scanning pass
// could otherwise lose changes again and scan for ever.
constexpr int64_t kLeastSecondsBetweenRescans = 600;

// A root's rows are looked at again after lost changes, but not sooner than
// this after the last time: a disk too busy for the monitor's buffer would
// otherwise keep the worker asking for every file of the root.
constexpr DWORD kLeastMsBetweenSweeps = 60000;

// The hot folders are recomputed this often, in clock() seconds.
constexpr clock_t kHotRefreshSeconds = 600;

// Folded paths from the monitor, with their category.
using ChangedPaths = std::unordered_map<std::wstring, std::wstring>;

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
    // Removals are deleted after the pass's stores, so that a path found
    // before its removal (by the walker, a scan, a part kept from a failed
    // commit) and stored after it goes again; each is kept until nothing
    // older waits to be stored and its delete went through. Attribute
    // changes are kept until their flag went through.
    ChangedPaths removals;
    ChangedPaths changes;
    // Category and root whose changes the monitor lost, with the tick count
    // before which the rows of files removed meanwhile are not looked for
    // (nor while older rows wait to be stored), and when each was last.
    std::map<std::pair<std::wstring, std::wstring>, DWORD> sweeps;
    std::map<std::pair<std::wstring, std::wstring>, DWORD> lastSweeps;
    std::map<std::wstring, Retry, std::less<>> retries;
    // The monitor lost changes of a volume: it is scanned again.
    bool rescan = false;
    // The categories the scan being catalogued stores: those made anew
    // alone, when nothing else asked for the scan; empty for all.
    CategorySet scanOnly;
    uint32_t totalMs = 0;  // never reset while the program runs
    clock_t lastHotRefresh = clock();
    // Told when a scan begins, so that its progress is watched only then.
    std::atomic<HWND> scanWatcher{nullptr};
    std::atomic<UINT> scanMessage{0};
};

Schedule& State() {
    static Schedule schedule;
    return schedule;
}

// A category whose database waits for its repair is not due before it: the
// repair is tried in minutes, and each write would meet the damage again.
bool Due(const std::wstring& category) {
    if (CFileIndex::Instance().AwaitsRepair(category)) return false;
    const Schedule& s = State();
    auto it = s.retries.find(category);
    return it == s.retries.end() || it->second.pause == 0 ||
           static_cast<int32_t>(::GetTickCount() - it->second.at) >= 0;
}

void Failed(const std::wstring& category) {
    Retry& retry = State().retries[category];
    retry.pause = retry.pause == 0 ? kFirstRetryMs : std::min(2 * retry.pause, kLongestRetryMs);
    retry.at = ::GetTickCount() + retry.pause;
}

void Succeeded(const std::wstring& category) { State().retries.erase(category); }

// The monitor's lists join what is kept: a path made again forgets its
// removal, and a removed or changed path is classified once, as it comes.
void TakeChanges(CFileIndex& index, const std::deque<std::wstring>& added, const std::vector<std::wstring>& removed,
                 const std::vector<std::wstring>& changed) {
    Schedule& s = State();
    for (const auto& path : added) s.removals.erase(LowerKeepWide(path));
    std::wstring category;
    for (const auto& path : removed) {
        std::wstring folded = LowerKeepWide(path);
        if (index.Classify(folded, false, category) != -1) s.removals.emplace(std::move(folded), category);
    }
    for (const auto& path : changed) {
        std::wstring folded = LowerKeepWide(path);
        if (index.Classify(folded, false, category) != -1) s.changes.emplace(std::move(folded), category);
    }
}

// True when rows found before now still wait to be stored in the category.
bool OlderRowsWait(const std::wstring& category) {
    const Schedule& s = State();
    if (!s.newPaths.empty()) return true;
    auto it = s.retained.find(category);
    return it != s.retained.end() && !it->second.rows.empty();
}

// True once the removal is final: its delete went through and nothing found
// before it waits to be stored.
bool Remove(CFileIndex& index, const std::wstring& path, const std::wstring& category) {
    if (!Due(category)) return false;
    if (DeleteRecord(index.Database(category), path) != 0) {
        Failed(category);
        return false;
    }
    return !OlderRowsWait(category);
}

// True once the category's rows under the root were looked at and those of
// removed files went.
bool Sweep(CFileIndex& index, const std::pair<std::wstring, std::wstring>& key, DWORD notBefore) {
    const auto& [category, root] = key;
    const DWORD now = ::GetTickCount();
    if (static_cast<int32_t>(now - notBefore) < 0 || !Due(category) || OlderRowsWait(category) ||
        index.stopRequested())
        return false;
    const int removed = SweepRoot(index.Database(category), root);
    if (removed < 0) {
        if (!index.stopRequested()) Failed(category);
        return false;
    }
    DiagLog(L"watch|" + root + L" after lost changes, " + category + L": " + std::to_wstring(removed) +
            L" rows of removed files dropped");
    State().lastSweeps[key] = now;
    return true;
}

bool Refresh(CFileIndex& index, const std::wstring& path, const std::wstring& category) {
    if (!Due(category)) return false;
    if (RefreshHiddenFlag(index.Database(category), path) != 0) {
        Failed(category);
        return false;
    }
    return true;
}

// After the stores: what its category's database did not take waits for
// the category's next try.
void ApplyChanges(CFileIndex& index) {
    Schedule& s = State();
    for (auto it = s.removals.begin(); it != s.removals.end();)
        it = Remove(index, it->first, it->second) ? s.removals.erase(it) : std::next(it);
    for (auto it = s.changes.begin(); it != s.changes.end();)
        it = Refresh(index, it->first, it->second) ? s.changes.erase(it) : std::next(it);
    for (auto it = s.sweeps.begin(); it != s.sweeps.end();)
        it = Sweep(index, it->first, it->second) ? s.sweeps.erase(it) : std::next(it);
}

// Roots of NTFS volumes are read again by a scan, other roots by the walker;
// what was removed from them is looked for in every category.
void ListAgain(const std::vector<std::wstring>& roots) {
    Schedule& s = State();
    const std::vector<std::wstring>& ntfs = VolumeReader().ntfsRoots();
    for (const std::wstring& root : roots) {
        std::wstring folded = LowerKeepWide(root);
        AppendBackslash(folded);
        for (const wchar_t* category : kFileCategories) {
            std::pair<std::wstring, std::wstring> key(category, folded);
            auto last = s.lastSweeps.find(key);
            s.sweeps.emplace(key, last == s.lastSweeps.end() ? ::GetTickCount() : last->second + kLeastMsBetweenSweeps);
        }
        bool scanned = std::any_of(ntfs.begin(), ntfs.end(), [&](const std::wstring& r) { return LowerKeepWide(r) == folded; });
        if (scanned) {
            s.rescan = true;
        } else {
            DirectoryWalker().queue().push_front(root);
        }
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

// A failed commit keeps the category's entries; they are tried again once
// its pause is over, however often it fails: what waits is never dropped.
void Keep(const std::wstring& category, Pending& list) {
    Failed(category);
    DiagLog(L"catalog|" + category + L" not stored, kept, next try in " +
            std::to_wstring(State().retries[category].pause / 1000) + L" s, entries=" +
            std::to_wstring(list.rows.size()));
}

void DumpCatalog(const wchar_t* head, size_t files) {
    if (ScanDump().enabled()) ScanDump().send(head + std::to_wstring(files));
}

void StoreCategory(CFileIndex& index, const std::wstring& category, Pending& list, PassStore& store) {
    if (list.rows.empty() || !Due(category)) return;
    PassStore::Category& done = store.categories[category];
    if (done.failed) return;
    DWORD start = ::GetTickCount();
    done.count += list.rows.size();
    if (!done.writer) done.writer = std::make_unique<CategoryWriter>(index.Database(category));
    if (done.writer->Store(list.rows, index.insertedCounter()) == 0) {
        Succeeded(category);
    } else if (!index.stopRequested()) {
        done.failed = true;
        Keep(category, list);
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

// After a full pass, once the files removed since have left much of a
// database free. A compaction that fails (no room for the second copy) leaves
// the file as it was and is tried after the next pass.
void CompactIfWorthIt(sqlite3* db, const wchar_t* category) {
    if (!WorthCompacting(db)) return;
    DWORD start = ::GetTickCount();
    bool done = CompactDatabase(db) == 0;
    DiagLog(L"file index|" + std::wstring(category) + (done ? L" database compacted in " : L" compaction failed after ") +
            std::to_wstring(::GetTickCount() - start) + L" ms");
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
            CompactIfWorthIt(index.Database(category), category);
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
    // A time the settings file did not take is written after the next pass.
    if (s.scanStamp != 0 && s.retained.empty() && !CFileIndex::Instance().stopRequested() &&
        WriteSettingInt(L"last_scan_timestamp", static_cast<int>(s.scanStamp)) == 0) {
        s.scanStamp = 0;
    }
}

// What a throwing pass had classified or kept waits for the next pass, as
// a failed commit's rows do: none of it is in the databases.
void KeepAfterThrow(PendingLists& pending) {
    try {
        Schedule& s = State();
        for (auto& [category, list] : s.retained) pending[category].rows.Append(list.rows);
        s.retained.clear();
        for (auto& [category, list] : pending) {
            if (!list.rows.empty()) s.retained.emplace(category, std::move(list));
        }
    } catch (...) {
        // Out of memory again: what could not be kept is found again by the
        // next scan, whose time is not written.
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
    s.removals.clear();
    s.changes.clear();
    s.sweeps.clear();
    s.lastSweeps.clear();
    s.retries.clear();
    s.rescan = false;
    s.scanOnly.clear();
}

int ScanIfDue() {
    Schedule& s = State();
    if (!s.loaded) {
        s.lastScan = static_cast<uint32_t>(ReadSettingInt(L"last_scan_timestamp", 0));
        s.interval = ReadSettingInt(L"scan_interval", 172800);
        s.loaded = true;
    }
    int64_t now = _time64(nullptr);
    bool lost = s.rescan && now - s.lastScan >= kLeastSecondsBetweenRescans;
    // A category made anew is indexed again at once, and alone: the others
    // keep their rows, and their scan comes at its time.
    std::vector<std::wstring> requested = CFileIndex::Instance().TakeRescanRequest();
    bool due = now - s.lastScan >= s.interval || lost;
    if (!due && requested.empty()) return -1;
    s.scanOnly.clear();
    if (!due) {
        s.scanOnly.insert(requested.begin(), requested.end());
        std::wstring which;
        for (const std::wstring& category : requested) which += (which.empty() ? L"" : L", ") + category;
        DiagLog(L"file index|scan for the categories made anew alone: " + which);
    } else {
        s.rescan = false;
        // A scan that fails is not tried again before the next start.
        s.lastScan = now;
    }
    s.scanning = true;
    if (HWND watcher = s.scanWatcher.load()) ::PostMessageW(watcher, s.scanMessage.load(), 0, 0);
    ScanDump().send(L"type=scandisk|begin scan disk");
    // Files whose extension no category takes are left out as they are read.
    VolumeReader().SetFileFilter(
        [](std::wstring_view name) { return CFileIndex::Instance().HasIndexedExtension(name); });
    ScanVolumes();
    ScanDump().send(L"type=scandisk|end scan disk");
    if (s.scanOnly.empty()) s.scanStamp = now;
    CFileIndex::Instance().insertedCounter() = 0;
    s.accepted = 0;
    return 0;
}

void NotifyScanStart(HWND window, UINT message) {
    Schedule& s = State();
    s.scanMessage = message;
    s.scanWatcher = window;
}

void StopScanNotices(HWND window) { State().scanWatcher.compare_exchange_strong(window, nullptr); }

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
    try {
        if (scanning) {
            ScanCatalog catalog(index, pending, store, {s.accepted, s.scanClassified, s.scanTotal}, s.scanOnly);
            catalog.Run();
            for (const std::wstring& category : catalog.failed()) Keep(category, pending[category]);
        } else {
            ClassifyNew(index, pending);
        }
        DumpCatalog(L"type=catalogfile|end catalog file,scan files=", files);
        StoreAll(index, pending, store);
    } catch (...) {
        KeepAfterThrow(pending);
        throw;
    }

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

DWORD PassWaitMs(DWORD longestWaitMs) {
    const Schedule& s = State();
    PassDuties duties;
    const CFileIndex& index = CFileIndex::Instance();
    auto writable = [&](const auto& entry) { return !index.AwaitsRepair(entry.second); };
    auto retained = [&](const auto& entry) { return !index.AwaitsRepair(entry.first); };
    duties.workLeft = WalkerHasWork() || !s.newPaths.empty() ||
                      std::any_of(s.retained.begin(), s.retained.end(), retained) ||
                      std::any_of(s.removals.begin(), s.removals.end(), writable) ||
                      std::any_of(s.changes.begin(), s.changes.end(), writable) || !s.sweeps.empty() ||
                      KeptRaisesToWrite();
    const int64_t now = _time64(nullptr);
    duties.scanDueInSeconds = s.lastScan + s.interval - now;
    if (s.rescan)
        duties.scanDueInSeconds = std::min(duties.scanDueInSeconds, s.lastScan + kLeastSecondsBetweenRescans - now);
    const int64_t hotLeft = kHotRefreshSeconds * CLOCKS_PER_SEC - (clock() - s.lastHotRefresh);
    duties.hotFoldersDueInMs = hotLeft * 1000 / CLOCKS_PER_SEC + 1;
    duties.rearmDueInMs = RearmDueInMs();
    return PassWaitFor(duties, std::min(longestWaitMs, kExclusionPollMs));
}

namespace {

int RunCatalogPass(DWORD longestWaitMs) {
    Schedule& s = State();
    CFileIndex& index = CFileIndex::Instance();
    index.RemakeDamaged();
    FollowExcludedFolders(DirectoryWalker().queue());
    WalkStep(s.newPaths);
    ScanIfDue();
    if (index.stopRequested()) {
        s.scanStamp = 0;
        if (s.scanning) EndScan();
        return 0;
    }
    WriteKeptRaises();
    std::vector<std::wstring> removed, changed;
    size_t waiting = s.newPaths.size();
    CollectChanges(s.newPaths, removed, changed, PassWaitMs(longestWaitMs));
    std::deque<std::wstring> added(s.newPaths.begin(),
                                   s.newPaths.begin() + static_cast<ptrdiff_t>(s.newPaths.size() - waiting));
    TakeChanges(index, added, removed, changed);
    ListAgain(TakeLostRoots());
    ClassifyAndStore();
    ApplyChanges(index);
    clock_t now = clock();
    if (now - s.lastHotRefresh > kHotRefreshSeconds * CLOCKS_PER_SEC) {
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
int CatalogPass(DWORD longestWaitMs) {
    std::wstring what;
    try {
        return RunCatalogPass(longestWaitMs);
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
