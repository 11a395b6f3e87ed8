#pragma once
// The feedback dialog (255) and the thank-you dialog (258) shown after it.

#include "infra/win/handle.h"
#include "infra/win/window.h"
#include "searchui/dialogs/hyperlink.h"

class CFeedbackDlg : public win::CDialogBase {
protected:
    bool OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnCancel() override { ::EndDialog(hwnd_, IDOK); }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    void Submit();
};

class CThanksDlg : public win::CDialogBase {
protected:
    bool OnInitDialog() override;

private:
    CHyperLink link_;
};

// The contact kinds of the drop-down list, in order.
extern const wchar_t* const kContactTypes[7];
constexpr int kMaxOpinionChars = 1000;
