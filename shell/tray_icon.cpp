/*
 * Keeps a notification-area icon for a window by subclassing it. The constructor fills one
 * NOTIFYICONDATAW at the version-3 size, loads the icon for the primary monitor's dpi and adds it.
 * WindowProc turns the icon's clicks into a posted WM_HOTKEY or the popup menu, re-adds the icon
 * when the task bar is recreated, and reloads it on dpi or display changes. added_ records whether
 * the shell holds the icon, so removal and modification happen only then.
 */
#include "shell/tray_icon.h"

#include <algorithm>

#include "infra/win/handle.h"
#include "shell/dpi.h"

namespace {

// The alt+X parameters of WM_HOTKEY: modifiers low, key high.
constexpr LPARAM kAltX = MAKELPARAM(MOD_ALT, 'X');
constexpr WPARAM kTrayHotKeyId = 1;

// The structure without its newest member (the balloon icon, which we never
// use): a size every shell knows.
constexpr DWORD kNotifyDataSize = NOTIFYICONDATAW_V3_SIZE;
// Checked only in 32-bit builds.
static_assert(sizeof(void*) != 4 || kNotifyDataSize == 952, "the size the 32-bit shells know");

}  // namespace

CTrayIcon::CTrayIcon(HWND window, const std::wstring& tip, UINT iconId) {
    SubclassWindow(window);
    // Zero when registration fails, which is why the comparison in WindowProc tests it first.
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    data_.cbSize = kNotifyDataSize;
    data_.hWnd = window;
    data_.uID = iconId;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = kCallbackMessage;
    LoadTrayIcon();
    // The tip is cut to fit szTip.
    lstrcpynW(data_.szTip, tip.c_str(), static_cast<int>(std::size(data_.szTip)));
    AddIcon();
}

CTrayIcon::~CTrayIcon() {
    RemoveIcon();
    UnsubclassWindow();
}

void CTrayIcon::LoadTrayIcon() {
    const int side = SmallIconSize(MonitorDpi(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    icon_.reset(static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(data_.uID), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
    // When the sized load fails, the default-size resource icon is used; icon_ is then empty and
    // owns nothing.
    data_.hIcon = icon_ ? icon_.get() : ::LoadIconW(instance, MAKEINTRESOURCEW(data_.uID));
}

// A failed add does not clear an earlier success.
void CTrayIcon::AddIcon() { added_ = ::Shell_NotifyIconW(NIM_ADD, &data_) != FALSE || added_; }

void CTrayIcon::RemoveIcon() {
    if (!added_) return;
    ::Shell_NotifyIconW(NIM_DELETE, &data_);
    added_ = false;
}

LRESULT CTrayIcon::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kCallbackMessage) {
        // wp carries the icon's uID; callbacks for any other identifier are swallowed.
        if (wp != data_.uID) return 0;
        if (lp == WM_LBUTTONDOWN) ::PostMessageW(hwnd_, WM_HOTKEY, kTrayHotKeyId, kAltX);
        else if (lp == WM_RBUTTONDOWN) ShowMenu();
        return 0;
    }
    if (taskbarCreated_ && msg == taskbarCreated_) {
        // After a task bar restart the old icon is gone, so added_ is cleared before adding again.
        added_ = false;
        LoadTrayIcon();
        AddIcon();
        return 0;
    }
    if (msg == WM_DPICHANGED || msg == WM_DISPLAYCHANGE) {
        LoadTrayIcon();
        // The icon is changed only when the shell holds it, and the message still goes on to the
        // default handling.
        if (added_) ::Shell_NotifyIconW(NIM_MODIFY, &data_);
    }
    return CallDefault(msg, wp, lp);
}

int TrayMenuX(POINT pt) {
    // A point on any monitor is kept; otherwise x is clamped into the nearest work area, so -5
    // with a work area of 0 to 1920 gives 0.
    if (::MonitorFromPoint(pt, MONITOR_DEFAULTTONULL)) return pt.x;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info)) return pt.x;
    return std::clamp(pt.x, info.rcWork.left, info.rcWork.right);
}

void CTrayIcon::ShowMenu() {
    POINT pt{};
    ::GetCursorPos(&pt);
    ::SetForegroundWindow(hwnd_);
    win::unique_hmenu menu(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenuId)));
    if (!menu) return;
    HMENU popup = ::GetSubMenu(menu.get(), 0);
    if (!popup) return;
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, TrayMenuX(pt), pt.y, 0, hwnd_, nullptr);
}
