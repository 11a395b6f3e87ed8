#pragma once
// The pop-up beside the search box that holds the result list
// (template 260, created hidden, owned by the box).

#include "infra/win/window.h"
#include "searchui/result_list.h"

class CResultPopup : public win::CDialogBase {
public:
    static constexpr int kTemplateId = 260;

    HWND Create(HWND owner) { return CDialogBase::Create(owner, kTemplateId); }
    CStartListViewCtrl& list() { return list_; }
    // Under the box (or above it, on the box's monitor) with `row` selected
    // and scrolled into view.
    void Place(const RECT& box, int row);
    void SetDpi(int dpi) { list_.SetDpi(dpi); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnCancel() override {}
    void OnOK() override {}
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    CStartListViewCtrl list_;
};
