/*
 * Shows the two modal update dialogs through one dialog class that centres itself on its owner.
 * The two uses differ only in what cancelling returns: the prompt gives IDCANCEL, the forced
 * dialog IDOK, so closing it still counts as agreeing.
 */
#include "update/update_dialogs.h"

#include "infra/win/window.h"
#include "update/update_res.h"

namespace {

void CenterOnParent(HWND hwnd) {
    HWND parent = ::GetWindow(hwnd, GW_OWNER);
    if (!parent) return;  // DS_CENTER has put it in the middle of the screen
    RECT area{}, self{};
    ::GetWindowRect(parent, &area);
    ::GetWindowRect(hwnd, &self);
    // With an owner spanning 100 to 900 and a dialog 400 wide, the left edge becomes 100 + (800 -
    // 400) / 2 = 300.
    int w = self.right - self.left, h = self.bottom - self.top;
    ::SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - w) / 2,
                   area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

class CUpdateDlg : public win::CDialogBase {
public:
    explicit CUpdateDlg(INT_PTR cancelResult) : cancelResult_(cancelResult) {}

protected:
    bool OnInitDialog() override {
        CenterOnParent(hwnd_);
        return true;
    }
    void OnOK() override { ::EndDialog(hwnd_, IDOK); }
    // Escape and the close box arrive here, so cancelResult_ decides their answer.
    void OnCancel() override { ::EndDialog(hwnd_, cancelResult_); }

private:
    INT_PTR cancelResult_;
};

}  // namespace

INT_PTR RunUpdatePromptDialog(HWND owner) {
    CUpdateDlg dlg(IDCANCEL);
    return dlg.DoModal(owner, IDD_UPDATE_PROMPT);
}

INT_PTR RunForceUpdateDialog(HWND owner) {
    CUpdateDlg dlg(IDOK);
    return dlg.DoModal(owner, IDD_UPDATE_FORCE);
}
