#include "searchui/dialogs/dialog_colors.h"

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
    ::SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - w) / 2,
                   area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
