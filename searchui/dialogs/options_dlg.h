#pragma once
// The options dialog (253): every click saves its setting at once.

#include "infra/win/window.h"

class COptionsDlg : public win::CDialogBase {
public:
    // The search window, which re-applies its top-most state and its history
    // list when told.
    explicit COptionsDlg(HWND searchWindow) : searchWindow_(searchWindow) {}

    static constexpr UINT kApplyTopMost = WM_USER + 11;
    static constexpr int kSearchEditId = 1010;

protected:
    bool OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnCancel() override { ::EndDialog(hwnd_, IDCANCEL); }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    void LoadControls();
    void OnCheckBox(int id);
    void OnEngine(int id);
    void OnDefaults();

    HWND searchWindow_;
};
