// Linked only into quendo_crashtest.exe, the test copy of the program: once
// the search window exists (or after a while) a background thread writes
// through a null pointer, so the crash filter meets a real access violation.

#include <windows.h>

#include <thread>

namespace {

int* volatile g_nowhere = nullptr;

void CrashSoon() {
    for (int i = 0; i < 200 && !::FindWindowW(nullptr, L"quendo"); ++i) ::Sleep(100);
    ::Sleep(500);
    *g_nowhere = 1;
}

struct Trigger {
    Trigger() { std::thread(CrashSoon).detach(); }
};

Trigger g_trigger;

}  // namespace
