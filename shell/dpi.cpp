#include "shell/dpi.h"

#include <versionhelpers.h>

#include "infra/diag_log.h"

namespace {

// Looked up at run time: the program must still start where they do not exist.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name, bool load) {
    HMODULE handle = load ? ::LoadLibraryW(module) : ::GetModuleHandleW(module);
    return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(handle, name))) : nullptr;
}

int ScreenDpi(int index) {
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, index) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

struct PerMonitorCalls {
    GetDpiForWindowFn forWindow = nullptr;   // Windows 10 1607 and later
    GetDpiForMonitorFn forMonitor = nullptr;  // Windows 8.1 and later
};

// A system that says it is Windows 7 is drawn as Windows 7 draws, even where
// it has the newer calls (a compatibility mode, Wine set to Windows 7).
const PerMonitorCalls& PerMonitor() {
    static const PerMonitorCalls calls = [] {
        PerMonitorCalls found;
        if (::IsWindows8OrGreater()) {
            found.forWindow = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
            found.forMonitor = Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
        }
        if (!found.forMonitor)
            DiagLog(L"display|no resolution per monitor before Windows 8.1: drawn at the system's, " +
                    std::to_wstring(ScreenDpiX()) + L" dpi");
        return found;
    }();
    return calls;
}

int Sane(UINT dpi) { return dpi >= 48 && dpi <= 960 ? static_cast<int>(dpi) : ScreenDpiX(); }

}  // namespace

int WindowDpi(HWND window) {
    if (PerMonitor().forWindow && window) {
        const UINT dpi = PerMonitor().forWindow(window);
        if (dpi) return Sane(dpi);
    }
    if (window) return MonitorDpi(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    return ScreenDpiX();
}

int MonitorDpi(HMONITOR monitor) {
    const auto forMonitor = PerMonitor().forMonitor;
    UINT x = 0, y = 0;
    if (forMonitor && monitor && SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x) return Sane(x);
    return ScreenDpiX();
}

int SmallIconSize(int dpi) { return ScaleTo(16, dpi); }

int ScreenDpiX() {
    static const int dpi = ScreenDpi(LOGPIXELSX);
    return dpi;
}

int ScreenDpiY() {
    static const int dpi = ScreenDpi(LOGPIXELSY);
    return dpi;
}
