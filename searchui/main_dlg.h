#pragma once
// The search box: a borderless modeless dialog from template 209.

#include "infra/win/window.h"

class CMainDlg : public win::CDialogBase, public win::IMessageFilter, public win::IIdleHandler {
public:
    static constexpr UINT kCloseMessage = WM_USER + 6;

    bool PreTranslateMessage(MSG* msg) override;
    bool OnIdle() override;
    // One search pass over the current text and category.
    void OnEditings();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    void CloseProgram(bool waitForTray);

    HWND edit_ = nullptr;
};
