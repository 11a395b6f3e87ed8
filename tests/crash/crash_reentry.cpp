// crash_reentry.exe <mode> <data folder>: the crash filter met a second time
// while it is at work. It installs the filter and crashes; the process must
// end by itself, and the test that starts it times it out otherwise.
//   fault-in-filter  the thread that crashed faults again inside the filter
//                    (as after heap damage)
//   two-threads      two threads crash together while the first entry is
//                    slow to write its evidence
// Linked with --wrap for DataFolderPath: the filter asks for the data folder
// once it has taken a crash, and this program answers with the folder named
// on its command line, after a fault or a pause as the mode says.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "crash/crash_filter.h"

namespace {

int* volatile g_nowhere = nullptr;
std::wstring g_dataFolder;
// Thread ids whose filter entry faults, or is slow.
std::atomic<DWORD> g_faultsInFilter{0};
std::atomic<bool> g_slowFilter{false};

void Crash() { *g_nowhere = 1; }

void FaultInFilter() {
    g_faultsInFilter = ::GetCurrentThreadId();
    Crash();
}

void TwoThreads() {
    g_slowFilter = true;
    HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (int i = 0; i < 2; ++i)
        std::thread([go] {
            ::WaitForSingleObject(go, INFINITE);
            Crash();
        }).detach();
    ::Sleep(200);
    ::SetEvent(go);
}

}  // namespace

extern "C" std::wstring __wrap__Z14DataFolderPathB5cxx11v() {
    if (g_faultsInFilter == ::GetCurrentThreadId()) *g_nowhere = 2;
    // Long enough for the second thread to enter the filter meanwhile.
    if (g_slowFilter.exchange(false)) ::Sleep(2000);
    return g_dataFolder;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    g_dataFolder = argv[2];
    InstallCrashFilter(kStartupDumpType);
    std::wstring mode = argv[1];
    if (mode == L"fault-in-filter") std::thread(FaultInFilter).detach();
    else if (mode == L"two-threads") TwoThreads();
    else return 2;
    // Only the crash handling may end this process.
    for (;;) ::Sleep(1000);
}
