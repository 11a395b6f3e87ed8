#include "searchui/result_popup.h"

#include "searchui/entry_actions.h"
#include "searchui/monitor_place.h"
#include "searchui/popup_geometry.h"
#include "shell/dpi.h"
#include "searchui/ui_state.h"

bool CResultPopup::OnInitDialog() {
    UiState().list = list_.Create(hwnd_);
    return false;
}

bool CResultPopup::OnCommand(WORD id, WORD, HWND) {
    if (id == CStartListViewCtrl::kCmdOpenFolder) list_.OpenEntry(L"ByMenu", 0);
    else if (id == CStartListViewCtrl::kCmdDelete) list_.DeleteEntry();
    else if (id == CStartListViewCtrl::kCmdHide) HideSelectedEntry(list_);
    else if (id == CStartListViewCtrl::kCmdForgetUsage) ForgetSelectedEntry(list_);
    else if (id == CStartListViewCtrl::kCmdCopyPath) CopySelectedPath(list_);
    else return false;
    return true;
}

bool CResultPopup::HandleMessage(UINT msg, WPARAM, LPARAM lp, INT_PTR& result) {
    // The list measures its rows while it is being created, before it is
    // subclassed and can answer for itself.
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (measure->CtlType != ODT_LISTVIEW) return false;
        measure->itemHeight = static_cast<UINT>(list_.RowHeight());
        result = TRUE;
        return true;
    }
    return false;
}

void CResultPopup::Place(const RECT& box, int row) {
    const int rows = list_.RowCount();
    const RECT r = PopupRect(box, rows, list_.RowHeight(), ScaleTo(4, list_.dpi()), WorkAreaOf(box));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (rows > 0) list_.SelectRow(row);
    ::SendMessageW(list_.hwnd(), kMsgListSize, static_cast<WPARAM>(width), height);
    ::SendMessageW(list_.hwnd(), kMsgListRows, static_cast<WPARAM>(rows), 0);
    // An empty list leaves no bare border line under the box.
    const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
    if (rows == 0) {
        if (visible) ::ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    // Most keystrokes leave the pop-up where it is, and moving a window costs
    // the display a round trip even to the same place; moving and showing
    // it are one call. Its frame and background are drawn with its first
    // paint rather than inside the keystroke.
    RECT now{};
    ::GetWindowRect(hwnd_, &now);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE;
    if (::EqualRect(&now, &r)) flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (!visible) flags |= SWP_SHOWWINDOW;
    if (!visible || !(flags & SWP_NOMOVE)) ::SetWindowPos(hwnd_, nullptr, r.left, r.top, width, height, flags);
}
