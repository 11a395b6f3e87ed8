#include "fileindex/disk/change_monitor.h"

#include <algorithm>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/keyword_picks.h"
#include "infra/diag_log.h"
#include "report/index_reports.h"

namespace {

constexpr DWORD kPending = 5;
// Without a port nothing can end a wait early: the pass is paced instead.
constexpr DWORD kPortlessPauseMs = 500;
constexpr DWORD kFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
    FILE_NOTIFY_CHANGE_CREATION;

// What happens in a left-out folder is none of the index's business; a
// removal there finds no row and costs nothing.
template <typename List>
void SkipLeftOut(List& paths) {
    if (CurrentExcludedFolders()->empty()) return;
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [](const std::wstring& path) { return LeftOutFolderMet(LowerKeepWide(path)); }),
                paths.end());
}

}  // namespace

struct CChangeMonitor::Watch {
    win::unique_file handle;
    std::wstring root;
    alignas(8) uint8_t buffer[kChangeBufferSize];
    DWORD bytes = 0;
    OVERLAPPED overlapped{};
    DWORD state = 0;
    DWORD lastError = 0;
    DWORD lastArm = 0;  // when a read was last asked for, in clock ticks
    bool renamePending = false;
};

// The port exists from the start, so that a wake never races its creation.
CChangeMonitor::CChangeMonitor() : port_(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0)) {}

// Closing a handle aborts its read; the system still writes the outcome into
// the record, so the record is freed only after that completion arrived.
CChangeMonitor::~CChangeMonitor() {
    size_t pending = 0;
    for (auto& watch : watches_) {
        if (watch->state == kPending) ++pending;
        watch->handle.reset();
    }
    while (pending > 0 && port_) {
        DWORD bytes;
        ULONG_PTR key;
        OVERLAPPED* overlapped = nullptr;
        if (!::GetQueuedCompletionStatus(port_.get(), &bytes, &key, &overlapped, 1000) && !overlapped) break;
        if (overlapped) --pending;  // a wake is no read
    }
    if (pending > 0) {
        for (auto& watch : watches_) watch.release();  // the system may still own them
    }
}

bool CChangeMonitor::Read(Watch& watch) {
    watch.overlapped = OVERLAPPED{};
    DWORD bytes = 0;
    if (::ReadDirectoryChangesW(watch.handle.get(), watch.buffer, kChangeBufferSize, TRUE, kFilter, &bytes,
                                &watch.overlapped, nullptr)) {
        watch.state = kPending;
        watch.lastError = 0;
        return true;
    }
    watch.state = 0;
    watch.lastError = ::GetLastError();
    return false;
}

// Opens the watch's root and ties the handle to the port.
bool CChangeMonitor::Open(Watch& watch) {
    win::unique_file handle(::CreateFileW(watch.root.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        watch.lastError = ::GetLastError();
        return false;
    }
    if (!::CreateIoCompletionPort(handle.get(), port_.get(), reinterpret_cast<ULONG_PTR>(&watch), 0)) {
        watch.lastError = ::GetLastError();
        return false;
    }
    watch.handle = std::move(handle);
    return true;
}

int CChangeMonitor::WatchVolumes(const std::vector<std::wstring>& roots) {
    if (!port_) port_.reset(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0));
    if (!port_) return -1;
    for (const std::wstring& root : roots) {
        auto watch = std::make_unique<Watch>();
        watch->root = root;
        if (!Open(*watch)) {
            ReportSearchInitFailure();
            continue;
        }
        watch->lastArm = Now();
        Read(*watch);
        watches_.push_back(std::move(watch));
    }
    return 0;
}

DWORD CChangeMonitor::Now() const { return clock_ ? clock_() : ::GetTickCount(); }

void CChangeMonitor::Wake() {
    if (!port_ || wakeQueued_.exchange(true)) return;
    if (!::PostQueuedCompletionStatus(port_.get(), 0, 0, nullptr)) wakeQueued_ = false;
}

DWORD CChangeMonitor::RearmDueInMs() const {
    DWORD due = INFINITE;
    const DWORD now = Now();
    for (const auto& watch : watches_) {
        if (watch->state == kPending) continue;
        const DWORD since = now - watch->lastArm;
        due = std::min(due, since >= kRearmIntervalMs ? 0 : kRearmIntervalMs - since);
    }
    return due;
}

// A watch whose read failed, or whose completion came back with an error,
// would never report again. Its drive may have gone and come back, so the
// root is opened again when the old handle no longer takes a read.
void CChangeMonitor::RearmFailed() {
    DWORD now = Now();
    for (auto& watch : watches_) {
        if (watch->state == kPending || now - watch->lastArm < kRearmIntervalMs) continue;
        watch->lastArm = now;
        bool armed = Read(*watch) || (Open(*watch) && Read(*watch));
        DiagLog(L"watch|" + watch->root +
                (armed ? std::wstring(L" armed again")
                       : L" not armed again, error " + std::to_wstring(watch->lastError)));
    }
}

// An empty batch is the system's word that its buffer overflowed: the
// watch's changes since the last batch are gone, and only a new listing of
// its root finds what they were.
void CChangeMonitor::Lost(Watch& watch) {
    watch.renamePending = false;
    Read(watch);
    DiagLog(L"watch|" + watch.root + L" lost its changes, listed again");
    if (std::find(lost_.begin(), lost_.end(), watch.root) == lost_.end()) lost_.push_back(watch.root);
}

std::vector<std::wstring> CChangeMonitor::TakeLostRoots() {
    std::vector<std::wstring> lost;
    lost.swap(lost_);
    return lost;
}

bool CChangeMonitor::CancelForTesting(size_t i) {
    if (i >= watches_.size()) return false;
    return ::CancelIoEx(watches_[i]->handle.get(), &watches_[i]->overlapped) != FALSE;
}

int CChangeMonitor::CollectChanges(std::deque<std::wstring>& newPaths, std::vector<std::wstring>& removed,
                                   std::vector<std::wstring>& changed, DWORD waitMs) {
    if (!port_) {
        ::Sleep(std::min(waitMs, kPortlessPauseMs));
        return -1;
    }
    RearmFailed();
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    if (!::GetQueuedCompletionStatus(port_.get(), &bytes, &key, &overlapped, waitMs)) {
        if (!overlapped) return -1;
        Watch* failed = reinterpret_cast<Watch*>(key);
        failed->state = 0;
        if (::GetLastError() != ERROR_NOTIFY_ENUM_DIR) return -1;
        Lost(*failed);
        return 0;
    }
    if (!overlapped) {
        wakeQueued_ = false;
        return 1;
    }
    Watch* watch = reinterpret_cast<Watch*>(key);
    if (!watch || watch->state != kPending) return -1;
    watch->bytes = bytes;
    if (bytes == 0) {
        Lost(*watch);
        return 0;
    }
    ChangeLists lists;
    ParseChangeBatch(watch->buffer, bytes, watch->root, watch->renamePending, lists);
    Read(*watch);
    SkipLeftOut(lists.added);
    SkipLeftOut(lists.modified);
    newPaths.insert(newPaths.begin(), lists.added.begin(), lists.added.end());
    removed.insert(removed.end(), lists.removed.begin(), lists.removed.end());
    changed.insert(changed.end(), lists.modified.begin(), lists.modified.end());
    for (const auto& [from, to] : lists.renamed) KeywordPicks::Instance().Renamed(from, to);
    return 0;
}

namespace {

// Never freed: reads may still be pending while the process ends.
CChangeMonitor& Monitor() {
    static CChangeMonitor* monitor = new CChangeMonitor;
    return *monitor;
}

}  // namespace

int WatchVolumes() { return WatchVolumes(FixedDrives()); }

int WatchVolumes(const std::vector<std::wstring>& roots) {
    static bool privileges = [] {
        SetPrivilege(L"SeBackupPrivilege", true);
        SetPrivilege(L"SeRestorePrivilege", true);
        SetPrivilege(L"SeChangeNotifyPrivilege", true);
        return true;
    }();
    (void)privileges;
    return Monitor().WatchVolumes(roots);
}

int CollectChanges(std::deque<std::wstring>& newPaths, std::vector<std::wstring>& removed,
                   std::vector<std::wstring>& changed, DWORD waitMs) {
    return Monitor().CollectChanges(newPaths, removed, changed, waitMs);
}

std::vector<std::wstring> TakeLostRoots() { return Monitor().TakeLostRoots(); }

DWORD RearmDueInMs() { return Monitor().RearmDueInMs(); }

void WakeWorker() { Monitor().Wake(); }
