// faultpost.exe: packs and uploads the evidence of a crash of quendo (or,
// without a window, of the video player).

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "crash/faultpost/crash_report.h"
#include "crash/faultpost/faultpost_dlg.h"
#include "crash/faultpost/fp_options.h"
#include "infra/win/window.h"

namespace {

std::vector<std::string> CommandArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.push_back(WideToGbk(argv[i]));
    ::LocalFree(argv);
    return args;
}

// A GUI program has no console of its own: write to the inherited handle,
// or to the console of the shell that started us.
void WriteTo(DWORD which, const std::string& text) {
    if (text.empty()) return;
    HANDLE h = ::GetStdHandle(which);
    if (!h || h == INVALID_HANDLE_VALUE) {
        if (::AttachConsole(ATTACH_PARENT_PROCESS)) h = ::GetStdHandle(which);
    }
    if (!h || h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int RunDialog(HINSTANCE instance, int showCommand) {
    CFaultpostDlg dlg;
    HWND hwnd = dlg.CreateForLocale(instance);
    if (!hwnd) return 0;
    ::ShowWindow(hwnd, showCommand);
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (dlg.hwnd() && ::IsDialogMessageW(dlg.hwnd(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int RunFaultpost(HINSTANCE instance, PWSTR commandLine, int showCommand) {
    FaultpostOptions options;
    std::string out, err;
    ParseOutcome outcome = ParseFaultpostOptions(CommandArguments(), options, out, err);
    WriteTo(STD_OUTPUT_HANDLE, out);
    WriteTo(STD_ERROR_HANDLE, err);
    if (outcome == ParseOutcome::ExitOk) return 0;
    if (outcome == ParseOutcome::ExitFailure) return 1;

    if (options.hasFile) return UploadFile(GbkToWide(options.file), ConfigFor(ReportMode::Player).target, true);

    ::SetThreadLocale(FaultpostThreadLocale(::GetThreadLocale()));
    ::CoInitialize(nullptr);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    win::CAppModule::Instance().Init(instance);

    int result = 0;
    if (std::wstring(commandLine ? commandLine : L"") == L"noShow") SendSilentReport();
    else result = RunDialog(instance, showCommand);
    ::CoUninitialize();
    return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    try {
        return RunFaultpost(instance, commandLine, showCommand);
    } catch (...) {
        return 0;
    }
}
