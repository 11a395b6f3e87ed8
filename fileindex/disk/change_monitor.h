#pragma once
// Keeps the index fresh between full scans: one recursive directory watch per
// fixed drive root, completed through one I/O completion port. The catalog
// pass takes at most one batch per pass, waiting for it as long as the pass
// has nothing else to do: the port is where the worker sleeps, and other
// threads that leave work for it wake it there. A watch whose read failed is
// armed again, at most once a minute.

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileindex/disk/change_batch.h"
#include "infra/win/handle.h"

class CChangeMonitor {
public:
    CChangeMonitor();
    ~CChangeMonitor();
    CChangeMonitor(const CChangeMonitor&) = delete;
    CChangeMonitor& operator=(const CChangeMonitor&) = delete;

    // -1 when the completion port cannot be created. Roots that cannot be
    // opened are reported and skipped.
    int WatchVolumes(const std::vector<std::wstring>& roots);
    // 0 when a batch was taken: its created and renamed-to paths go to the
    // front of `newPaths`; 1 when a wake ended the wait; -1 when nothing
    // arrived within `waitMs` (INFINITE allowed).
    int CollectChanges(std::deque<std::wstring>& newPaths, std::vector<std::wstring>& removed,
                       std::vector<std::wstring>& changed, DWORD waitMs = 500);
    // Ends the current or next wait of CollectChanges (any thread). A wake
    // that comes while another is still unanswered adds nothing.
    void Wake();
    // Milliseconds until a failed watch is due to be armed again; INFINITE
    // while every watch reads.
    DWORD RearmDueInMs() const;
    size_t watchCount() const { return watches_.size(); }
    // The roots whose changes the system lost (its buffer overflowed) since
    // the last call: only listing them again finds what changed.
    std::vector<std::wstring> TakeLostRoots();

    static constexpr DWORD kRearmIntervalMs = 60000;
    // Milliseconds as GetTickCount counts them.
    void SetClockForTesting(std::function<DWORD()> clock) { clock_ = std::move(clock); }
    // Cancels the pending read of the i-th watch, as a failing drive would.
    bool CancelForTesting(size_t i);

private:
    struct Watch;
    bool Read(Watch& watch);
    bool Open(Watch& watch);
    void RearmFailed();
    void Lost(Watch& watch);
    DWORD Now() const;

    win::unique_handle port_;
    std::atomic<bool> wakeQueued_{false};
    std::vector<std::unique_ptr<Watch>> watches_;
    std::function<DWORD()> clock_;
    std::vector<std::wstring> lost_;
};

// The process-wide monitor of the worker thread, over the fixed drives.
int WatchVolumes();
int WatchVolumes(const std::vector<std::wstring>& roots);
int CollectChanges(std::deque<std::wstring>& newPaths, std::vector<std::wstring>& removed,
                   std::vector<std::wstring>& changed, DWORD waitMs = 500);
std::vector<std::wstring> TakeLostRoots();
DWORD RearmDueInMs();
// Other threads call this once they left the worker something to do.
void WakeWorker();
