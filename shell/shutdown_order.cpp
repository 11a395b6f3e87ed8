// The shutdown order of the program, whichever way it leaves start-up.

#include "shell/shutdown_order.h"

#include <objbase.h>
#include <gdiplus.h>

#include "crash/crash_filter.h"
#include "infra/diag_log.h"
#include "infra/win/window.h"
#include "report/report_records.h"
#include "report/reporter.h"
#include "shell/skin.h"
#include "shell/services.h"
#include "update/updater.h"

namespace {

// Bounds the wait for the Logout record in milliseconds, so shutdown cannot hang on the network.
constexpr unsigned kLogoutFlushMs = 500;

}  // namespace

CShutdownOrder::CShutdownOrder(LPTOP_LEVEL_EXCEPTION_FILTER previousFilter) : previousFilter_(previousFilter) {}

CShutdownOrder::~CShutdownOrder() { Run(); }

void CShutdownOrder::UpdaterCreated(std::unique_ptr<updater> update) { update_ = std::move(update); }

void CShutdownOrder::Run() noexcept {
    // The destructor calls Run again after an explicit Run, and this flag keeps the steps from
    // repeating.
    if (done_) return;
    done_ = true;
    try {
        RunSteps();
    } catch (...) {
        ::TerminateProcess(::GetCurrentProcess(), kShutdownFailedExitCode);
    }
}

void CShutdownOrder::RunSteps() {
    // The updater thread stops first, while the services it may rely on are still up.
    if (update_) {
        DiagLog(L"shutdown|updater");
        update_->Stop();
    }
    if (loggedIn_) {
        DiagLog(L"shutdown|logout");
        SendFormattedReport("Type=Logout\n");
        FlushReports(kLogoutFlushMs);  // the sender thread gets the record out before the process ends
    }
    if (servicesStarting_) {
        DiagLog(L"shutdown|services");
        StopServices();
    }
    DiagLog(L"shutdown|crash filter");
    // The filter that was in place before start-up is put back.
    RemoveCrashFilter(previousFilter_);
    if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
    win::CAppModule::Instance().Term();
    ::CoUninitialize();
    // Skin lists are released only after the windowing module and COM are down, when no window can
    // still paint with them.
    if (skinLoaded_) ReleaseSkin();
    // The updater object is destroyed last, long after its thread was stopped.
    update_.reset();
    DiagLog(L"shutdown|done");
}
