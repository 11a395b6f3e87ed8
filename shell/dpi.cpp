#include "shell/dpi.h"

#include "shell/skin.h"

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

int Sane(UINT dpi) { return dpi >= 48 && dpi <= 960 ? static_cast<int>(dpi) : ScreenDpiX(); }

}  // namespace

int WindowDpi(HWND window) {
    static const auto forWindow = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
    if (forWindow && window) {
        const UINT dpi = forWindow(window);
        if (dpi) return Sane(dpi);
    }
    if (window) return MonitorDpi(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    return ScreenDpiX();
}

int MonitorDpi(HMONITOR monitor) {
    static const auto forMonitor = Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
    UINT x = 0, y = 0;
    if (forMonitor && monitor && SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x) return Sane(x);
    return ScreenDpiX();
}

int SmallIconSize(int dpi) { return ScaleTo(16, dpi); }
