/*
 * Brings the program up in a fixed order and runs the search dialog's message loop. RunQuendo
 * initialises COM, common controls and the module, then reports each stage it brings up to a
 * CShutdownOrder: services, the login report, the updater, GDI+ and the skin. It leaves early when
 * another instance runs or when the updater has started an installer. RunMainWindow creates and
 * shows the dialog, runs the loop and tears both down.
 */
#include "shell/startup.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <memory>

#include "catalog/sysinfo/os_version.h"
#include "crash/crash_filter.h"
#include "infra/diag_log.h"
#include "infra/win/window.h"
#include "report/report_records.h"
#include "searchui/main_dlg.h"
#include "searchui/searchui_res.h"
#include "shell/shutdown_order.h"
#include "shell/single_instance.h"
#include "shell/services.h"
#include "shell/skin.h"
#include "update/updater.h"

int RunMainWindow(const wchar_t*, int showCommand) {
    win::CAppModule& module = win::CAppModule::Instance();
    win::CMessageLoop loop;
    // The loop is registered before the dialog is created and removed again on both ways out.
    module.AddMessageLoop(&loop);

    auto dlg = std::make_unique<CMainDlg>();
    if (!dlg->Create(nullptr, IDD_MAINDLG)) {
        module.RemoveMessageLoop();
        return 0;
    }
    ::SetWindowTextW(dlg->hwnd(), kMainWindowTitle);
    ::ShowWindow(dlg->hwnd(), showCommand);
    dlg->OnEditings();

    int result = loop.Run();
    module.RemoveMessageLoop();
    // The dialog object is freed only after the loop has been detached from the module.
    dlg.reset();
    return result;
}

int RunQuendo(HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
    ::CoInitialize(nullptr);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    win::CAppModule::Instance().Init(instance);
    // From here on every way out, an exception included, runs the shutdown
    // order for what has been brought up.
    CShutdownOrder shutdown(InstallCrashFilter(kStartupDumpType));

    // Kept open until the process ends: it is what a second copy finds.
    static win::unique_handle instanceEvent;
    if (!ClaimSingleInstance(instanceEvent)) {
        DiagLog(L"startup|another instance runs");
        return 0;
    }

    DiagLog(L"startup|services");
    // The stage is reported to the shutdown order before StartServices is called.
    shutdown.ServicesStarting();
    StartServices();
    SendFormattedReport("Type=Login&OSVersion=%s\n", OsVersionText().c_str());
    shutdown.LoggedIn();

    auto update = std::make_unique<updater>();
    // The reference is taken before ownership moves into the shutdown order; it stays valid while
    // that order holds the updater.
    updater& pendingCheck = *update;
    shutdown.UpdaterCreated(std::move(update));
    // A result of 1 ends the program here.
    if (pendingCheck.ApplyPendingUpdate() == 1) {
        DiagLog(L"startup|installer started");
        return 0;
    }

    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    // GDI+ is registered for shutdown only when it started; the skin is loaded either way.
    if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr) == Gdiplus::Ok)
        shutdown.GdiplusStarted(gdiplusToken);
    LoadSkin();
    shutdown.SkinLoaded();

    DiagLog(L"startup|window");
    int result = RunMainWindow(commandLine, showCommand);
    // On the normal way out the shutdown order is run explicitly, after the window's loop has
    // ended.
    shutdown.Run();
    return result;
}
