// quendo.exe: process entry.

#include <winsock2.h>
#include <windows.h>

#include "infra/diag_log.h"
#include "shell/settings.h"
#include "shell/single_instance.h"
#include "shell/startup.h"

namespace {

// What must exist before the entry point runs and die after it returns: the
// diagnostic log, the socket library and the diagnostic switches.
struct ProcessStatics {
    ProcessStatics() {
        // A second copy only brings the first forward and ends: it must not
        // empty the running copy's log.
        OpenDiagLog(IsAnotherInstanceRunning());
        WSADATA data;
        socketsReady = ::WSAStartup(0x0202, &data) == 0;
        InitDiagChannels(ReadSettingInt(L"dump_file_list", 0) != 0, ReadSettingInt(L"enable_monitor_lnk", 0) != 0,
                         ReadSettingInt(L"enable_monitor_file", 0) != 0);
    }
    ~ProcessStatics() {
        if (socketsReady) ::WSACleanup();
        CloseDiagLog();
    }
    bool socketsReady = false;
};

ProcessStatics g_statics;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    try {
        return RunQuendo(instance, commandLine, showCommand);
    } catch (...) {
        return 1;
    }
}
