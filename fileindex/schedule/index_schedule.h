#pragma once
// Full scans and the catalog pass on the worker thread.

#include <windows.h>

#include <deque>
#include <string>

int ScanIfDue();
// One pass. It waits for a batch of changes as long as PassWaitMs allows,
// at most `longestWaitMs` (INFINITE allowed): a wake from another thread
// (WakeWorker) ends the wait early.
int CatalogPass(DWORD longestWaitMs = 500);
// How long the pass may wait (PassWaitFor over the schedule's state), at
// most `longestWaitMs`.
DWORD PassWaitMs(DWORD longestWaitMs);
// The part of a pass after the change notifications are applied: classifies
// what waits (all the files of a scan that ScanIfDue read, else the new
// paths) and stores it. Benchmarks time it on its own.
int ClassifyAndStore();
// -1.0 while no scan runs, else the share of accepted paths stored so far.
double ScanProgress();
// From now on `message` is posted to `window` whenever a scan begins: a
// window shows the progress without polling for a scan.
void NotifyScanStart(HWND window, UINT message);
// No more notices to `window` (when another took its place, nothing changes).
void StopScanNotices(HWND window);

// Paths waiting for classification: found by the walker, created or renamed
// on disk. Worker thread only.
std::deque<std::wstring>& NewPaths();
// The schedule settings are read once per run; tests start a new run.
void ResetScheduleForTesting();
