// Linked only into quendo_crashtest.exe, the test copy of the program: once
// start-up has made its single-instance event (the crash filter is installed
// just before) a background thread writes through a null pointer, so the
// filter meets a real access violation.

#include <windows.h>

#include <thread>

namespace {

int* volatile g_nowhere = nullptr;

void CrashSoon() {
    for (int i = 0; i < 2000; ++i) {
        HANDLE started = ::OpenEventW(SYNCHRONIZE, FALSE, L"pelhaw_instance_flag");
        if (started) {
            ::CloseHandle(started);
            break;
        }
        ::Sleep(10);
    }
    *g_nowhere = 1;
}

struct Trigger {
    Trigger() { std::thread(CrashSoon).detach(); }
};

Trigger g_trigger;

}  // namespace
