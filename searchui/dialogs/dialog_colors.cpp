/*
 * Helpers shared by the small dialogs. One sets how static controls draw their text; the other
 * centres a dialog over its owner, its parent or, failing both, the work area, then keeps it on
 * screen.
 */
#include "searchui/dialogs/dialog_colors.h"

#include <algorithm>

INT_PTR PaintStaticTransparent(HDC dc, HBRUSH background) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<INT_PTR>(background);
}

void CenterOnParent(HWND dialog) {
    HWND parent = ::GetWindow(dialog, GW_OWNER);
    if (!parent) parent = ::GetParent(dialog);
    RECT area{};
    if (!parent || !::GetWindowRect(parent, &area)) ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT self{};
    ::GetWindowRect(dialog, &self);
    int w = self.right - self.left, h = self.bottom - self.top;
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    // A dialog taller or wider than its owner stays on the owner's monitor,
    // its caption first, at every display scale.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - w));
        // Taking min before max lets the left and top edges win when the dialog is larger than the
        // work area: w 1000 over a 0-800 owner gives x -100, which becomes 0.
        y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - h));
    }
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
