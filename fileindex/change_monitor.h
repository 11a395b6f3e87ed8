#pragma once
// Keeps the index fresh between full scans: one recursive directory watch per
// fixed drive root, completed through one I/O completion port. The catalog
// pass takes at most one batch per pass and waits at most 500 ms for it.

#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fileindex/change_batch.h"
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
    // front of `newPaths`; -1 when none arrived within `waitMs`.
    int CollectChanges(std::deque<std::wstring>& newPaths, std::vector<std::wstring>& removed,
                       std::vector<std::wstring>& changed, DWORD waitMs = 500);
    size_t watchCount() const { return watches_.size(); }

private:
    struct Watch;
    bool Read(Watch& watch);

    win::unique_handle port_;
    std::vector<std::unique_ptr<Watch>> watches_;
};

// The process-wide monitor of the worker thread, over the fixed drives.
int WatchVolumes();
int WatchVolumes(const std::vector<std::wstring>& roots);
int CollectChanges(std::deque<std::wstring>& newPaths, std::vector<std::wstring>& removed,
                   std::vector<std::wstring>& changed);
