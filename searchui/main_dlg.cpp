#include "searchui/main_dlg.h"

#include <chrono>
#include <thread>

#include "infra/diag_log.h"
#include "searchui/searchui_res.h"
#include "shell/settings.h"

bool CMainDlg::OnInitDialog() {
    if (auto* loop = win::CAppModule::Instance().GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    ApplyDefaultSettings();
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    edit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 30, 10, rc.right - 60, 24,
                              hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SEARCH_EDIT)),
                              win::CAppModule::Instance().instance(), nullptr);
    ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The grey hint under the box until the full search box replaces it.
    HWND hint = ::CreateWindowExW(0, L"STATIC", ReadSettingString(L"lastSoftwareSearchString", L"").c_str(),
                                  WS_CHILD | WS_VISIBLE, 30, 40, rc.right - 60, 24, hwnd_, nullptr,
                                  win::CAppModule::Instance().instance(), nullptr);
    ::SendMessageW(hint, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ::SetFocus(edit_);
    return false;
}

bool CMainDlg::PreTranslateMessage(MSG* msg) { return ::IsDialogMessageW(hwnd_, msg) != FALSE; }

bool CMainDlg::OnIdle() { return false; }

void CMainDlg::OnEditings() {}

void CMainDlg::OnCancel() {}

void CMainDlg::CloseProgram(bool waitForTray) {
    if (waitForTray) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    DestroyWindow();
    ::PostQuitMessage(0);
}

bool CMainDlg::HandleMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result) {
    switch (msg) {
    case WM_CLOSE:
    case kCloseMessage:
        CloseProgram(true);
        result = TRUE;
        return true;
    case WM_DESTROY:
        if (auto* loop = win::CAppModule::Instance().GetMessageLoop()) {
            loop->RemoveMessageFilter(this);
            loop->RemoveIdleHandler(this);
        }
        return false;
    default:
        return false;
    }
}
