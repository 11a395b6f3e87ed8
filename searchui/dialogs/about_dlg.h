#pragma once
// The about dialog (232): version, the maker's pages as hyperlinks, the
// program's icon on a white background.

#include "infra/win/handle.h"
#include "infra/win/window.h"
#include "searchui/dialogs/hyperlink.h"

class CAboutDlg : public win::CDialogBase {
protected:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    void PaintIcon();

    CHyperLink home_, tips_, forum_;
    win::unique_hbrush white_{::CreateSolidBrush(RGB(255, 255, 255))};
    win::unique_hicon icon_;
};

// "版本号: 1.2.0.27".
std::wstring AboutVersionText();
