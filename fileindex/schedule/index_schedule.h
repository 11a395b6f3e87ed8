#pragma once
// Full scans and the catalog pass on the worker thread.

#include <deque>
#include <string>

int ScanIfDue();
int CatalogPass();
// The part of a pass after the change notifications are applied: classifies
// what waits (all the files of a scan that ScanIfDue read, else the new
// paths) and stores it. Benchmarks time it on its own.
int ClassifyAndStore();
// -1.0 while no scan runs, else the share of accepted paths stored so far.
double ScanProgress();

// Paths waiting for classification: found by the walker, created or renamed
// on disk. Worker thread only.
std::deque<std::wstring>& NewPaths();
// The schedule settings are read once per run; tests start a new run.
void ResetScheduleForTesting();
