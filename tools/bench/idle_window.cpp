// idle_window.exe: one window and a message loop, nothing else. Measured by
// tests/searchui/idle_bench.sh beside the program, it gives the floor that
// Wine itself costs an idle process with a window: what the program costs
// above it is the program's own. With "edit" on its command line the window
// holds a focused edit, as the shown search box does, so the floor includes
// the blinking caret. The hot-key message shows and hides it, as the bench
// does with the search box.

#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kTitle[] = L"idle floor";

LRESULT CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_HOTKEY:
        ::ShowWindow(hwnd, ::IsWindowVisible(hwnd) ? SW_HIDE : SW_SHOWNORMAL);
        if (HWND edit = ::GetWindow(hwnd, GW_CHILD)) {
            ::SetForegroundWindow(hwnd);
            ::SetFocus(edit);
        }
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"QuendoIdleFloor";
    if (!::RegisterClassW(&wc)) return 1;
    HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 100, 100, 600, 60, nullptr,
                                  nullptr, instance, nullptr);
    if (!hwnd) return 1;
    HWND edit = nullptr;
    if (commandLine && std::wcsstr(commandLine, L"edit")) {
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 5, 560, 24,
                                 hwnd, nullptr, instance, nullptr);
    }
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    if (edit) ::SetFocus(edit);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
