#pragma once
// The notification-area icon of the search window. It subclasses the window
// so the icon's callbacks and the shell's restart notice pass through it
// first; a left click reaches the window as WM_HOTKEY (identifier 1, Alt+X),
// a menu choice as WM_COMMAND.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "infra/win/handle.h"
#include "infra/win/window.h"

class CTrayIcon : public win::CWindowBase {
public:
    static constexpr UINT kCallbackMessage = WM_USER + 102;
    static constexpr UINT kIconId = 2;
    static constexpr int kMenuId = 215;

    CTrayIcon(HWND window, const std::wstring& tip, UINT iconId);
    ~CTrayIcon() override;
    void RemoveIcon();
    void AddIcon();
    const NOTIFYICONDATAW& data() const { return data_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void ShowMenu();
    // The program's icon at the small-icon size of the task bar's monitor.
    void LoadTrayIcon();

    NOTIFYICONDATAW data_{};
    UINT taskbarCreated_ = 0;
    bool added_ = false;
    win::unique_hicon icon_;
};

// The x of a menu opened at pt: kept when pt lies on a monitor, otherwise
// clamped into the work area of the nearest one.
int TrayMenuX(POINT pt);
