#pragma once
// Crash capture: a minidump and a process list, then the crash reporter.

void InstallCrashFilter();
void RemoveCrashFilter();
