#pragma once
// Crash capture: on an unhandled exception quendo leaves a minidump and the
// list of running processes in the data folder and starts the crash reporter
// "faultpost.exe" from its own folder.

#include <windows.h>

#include <string>

// MiniDumpWithDataSegs: the dump type start-up installs the filter with.
constexpr int kStartupDumpType = 1;

// Installs CrashFilter with the given minidump type; answers the filter that
// was installed before, for RemoveCrashFilter.
LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashFilter(int dumpType);
void RemoveCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER previous);

// 0: the system's default handling follows (no reporter beside the program);
// 1: the evidence was written, the reporter started, the process ends.
// A second entry while the first is at work ends the process itself.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception);

// Starts the command with its standard output redirected into a new file and
// does not wait for it. False when the file or the process could not be made.
bool WriteProcessList(const std::wstring& command, const std::wstring& outputFile);

// "faultpost.exe" in the folder of the running program.
std::wstring CrashReporterPath();
// "tasklist.exe" of the system folder, quoted: never one that lies in the
// program's or the current folder.
std::wstring ProcessListCommand();
