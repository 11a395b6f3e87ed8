#include "searchui/result_list.h"

#include "catalog/shell_folders.h"
#include "fileindex/keyword_picks.h"
#include "fileindex/store/index_database.h"
#include "infra/win/handle.h"
#include "online/web_search.h"
#include "searchui/categories.h"
#include "searchui/explorer_select.h"
#include "searchui/open_records.h"
#include "searchui/recycle.h"
#include "searchui/result_store.h"
#include "searchui/ui_state.h"
#include "shell/settings.h"
#include "shell/dpi.h"
#include "shell/skin.h"

namespace {

// Wider than the widest box, so rows paint across the whole list.
constexpr int kColumnWidth96 = 800;

}  // namespace

CStartListViewCtrl::CStartListViewCtrl() { ::GetCursorPos(&lastCursor_); }

HWND CStartListViewCtrl::Create(HWND parent) {
    HWND list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", kStyle, 0, 0, 0, 0, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlId)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (!list || !SubclassWindow(list)) return nullptr;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<wchar_t*>(L"名字");
    column.cx = ScaleTo(kColumnWidth96, dpi_);
    ListView_InsertColumn(list, 0, &column);
    ListView_SetColumnWidth(list, 0, column.cx);
    return list;
}

void CStartListViewCtrl::SetDpi(int dpi) {
    if (dpi == dpi_) return;
    dpi_ = dpi;
    layout_ = RowLayoutFor(dpi);
    for (auto& font : fonts_) font.reset();
    if (!hwnd_) return;
    ListView_SetColumnWidth(hwnd_, 0, ScaleTo(kColumnWidth96, dpi_));
    // An owner-drawn list asks its row height again when its size changes:
    // a size no placing gives makes sure the next one is a change.
    ::SetWindowPos(hwnd_, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CStartListViewCtrl::RowCount() const { return ListView_GetItemCount(hwnd_); }

// Only the rows that hold the selection or the focus lose it: asking every
// row costs the control a round of notifications per row.
void CStartListViewCtrl::SelectRow(int row) {
    for (UINT state : {LVIS_SELECTED, LVIS_FOCUSED}) {
        int holder = ListView_GetNextItem(hwnd_, -1, state == LVIS_SELECTED ? LVNI_SELECTED : LVNI_FOCUSED);
        if (holder >= 0 && holder != row) ListView_SetItemState(hwnd_, holder, 0, state);
    }
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    if (ListView_GetItemState(hwnd_, row, both) != both) ListView_SetItemState(hwnd_, row, both, both);
    ListView_EnsureVisible(hwnd_, row, FALSE);
}

// Setting the same scroll information again still redraws the bar.
void CStartListViewCtrl::SetScrollRows(int rows) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, rows > 0 ? rows - 1 : 0, 9, 0, 0};
    SCROLLINFO now{sizeof now, SIF_ALL, 0, 0, 0, 0, 0};
    if (::GetScrollInfo(hwnd_, SB_VERT, &now) && now.nMin == info.nMin && now.nMax == info.nMax &&
        now.nPage == info.nPage && now.nPos == info.nPos)
        return;
    ::SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

// Each keystroke places the list again, mostly where it already is. A new
// size repaints it as moving it would, with its border and scroll bar drawn
// in that paint rather than at once.
void CStartListViewCtrl::Resize(int width, int height) {
    RECT now{};
    ::GetWindowRect(hwnd_, &now);
    POINT corner{now.left, now.top};
    ::ScreenToClient(::GetParent(hwnd_), &corner);
    if (corner.x != 0 || corner.y != 0 || now.right - now.left != width || now.bottom - now.top != height)
        ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
    if (!(::GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE)) ::ShowWindow(hwnd_, SW_SHOW);
    HWND edit = UiState().edit;
    if (edit && ::GetFocus() != edit) ::SetFocus(edit);
}

LRESULT CStartListViewCtrl::OnReflected(UINT msg, WPARAM, LPARAM lp, bool& handled) {
    if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = static_cast<UINT>(layout_.height);
        handled = true;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        handled = true;
        return TRUE;
    }
    handled = false;
    return 0;
}

LRESULT CStartListViewCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case kMsgListSize: Resize(static_cast<int>(wp), static_cast<int>(lp)); return 0;
    case kMsgListRows: SetScrollRows(static_cast<int>(wp)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: OnMouseMove(lp); return 0;
    case WM_LBUTTONDOWN: OpenEntry(L"LBClick", 1); return 0;
    // The list's class asks for double clicks: the second press of one
    // arrives as this message, and the first press has opened the entry.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_RBUTTONDOWN: ShowContextMenu(); return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wp)) return 0;
        break;
    case WM_SYSKEYDOWN: OnSysKeyDown(wp); return 0;
    case WM_CHAR: OnCtrlChar(wp); return 0;
    default: break;
    }
    return CallDefault(msg, wp, lp);
}

void CStartListViewCtrl::OnMouseMove(LPARAM lp) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (cursor.x == lastCursor_.x && cursor.y == lastCursor_.y) return;
    lastCursor_ = cursor;
    LVHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    int row = ListView_HitTest(hwnd_, &hit);
    if (row >= 0 && row != SelectedRow()) SelectRow(row);
}

// Answers true when the key was dealt with here and must not reach the
// list's own handling.
bool CStartListViewCtrl::OnKeyDown(WPARAM key) {
    const int selected = SelectedRow();
    const int count = RowCount();
    switch (key) {
    case VK_RETURN:
        if (!UiState().notFound) OpenEntry(L"ByReturn", 1);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        if (UiState().edit) ::PostMessageW(UiState().edit, WM_KEYDOWN, key, 0);
        return true;
    case VK_DOWN:
        if (count > 0 && selected == count - 1) {
            ::SendMessageW(hwnd_, WM_VSCROLL, SB_TOP, 0);
            SelectRow(0);
            return true;
        }
        if (selected == ListView_GetTopIndex(hwnd_) + ListView_GetCountPerPage(hwnd_))
            ::SendMessageW(hwnd_, WM_VSCROLL, SB_LINEDOWN, 0);
        return false;
    case VK_UP:
        if (count > 0 && selected == 0) {
            ::SendMessageW(hwnd_, WM_VSCROLL, SB_BOTTOM, 0);
            SelectRow(count - 1);
            return true;
        }
        if (selected == ListView_GetTopIndex(hwnd_)) ::SendMessageW(hwnd_, WM_VSCROLL, SB_LINEUP, 0);
        return false;
    default: return false;
    }
}

void CStartListViewCtrl::OnSysKeyDown(WPARAM key) {
    const int page = ListView_GetCountPerPage(hwnd_);
    const int count = RowCount();
    const int selected = SelectedRow();
    int target = -1;
    int scroll = -1;
    switch (key) {
    case VK_PRIOR: target = selected - page; scroll = SB_PAGEUP; break;
    case VK_NEXT: target = selected + page; scroll = SB_PAGEDOWN; break;
    case VK_END: target = count - page; scroll = SB_BOTTOM; break;
    case VK_HOME: target = 0; scroll = SB_TOP; break;
    default: return;
    }
    if (count == 0) return;
    if (target < 0) target = 0;
    if (target >= count) target = count - 1;
    SelectRow(target);
    ::SendMessageW(hwnd_, WM_VSCROLL, static_cast<WPARAM>(scroll), 0);
}

void CStartListViewCtrl::MoveCategory(bool toRight) {
    int index = CategoryIndex(NextCategory(CurrentCategory(), toRight));
    HWND button = UiState().categoryButtons[static_cast<size_t>(index)];
    if (button) ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
}

void CStartListViewCtrl::OnCtrlChar(WPARAM ch) {
    HWND edit = UiState().edit;
    auto ctrl = [](char letter) { return static_cast<WPARAM>(letter - 0x60); };
    if (ch == ctrl('c')) ::SendMessageW(edit, WM_COPY, 0, 0);
    else if (ch == ctrl('v')) ::SendMessageW(edit, WM_PASTE, 0, 0);
    else if (ch == ctrl('x')) ::SendMessageW(edit, WM_CUT, 0, 0);
    else if (ch == ctrl('o')) OpenEntry(L"QuickKey", 1);
    else if (ch == ctrl('i')) OpenEntry(L"QuickKey", 0);
    else if (ch == ctrl('d')) DeleteEntry();
    else if (ch == ctrl('j')) ::PostMessageW(hwnd_, WM_KEYDOWN, VK_DOWN, 0);
    else if (ch == ctrl('k')) ::PostMessageW(hwnd_, WM_KEYDOWN, VK_UP, 0);
    else if (ch == ctrl('l')) MoveCategory(true);
    else if (ch == ctrl('h')) MoveCategory(false);
}

void CStartListViewCtrl::ShowContextMenu() {
    if (UiState().notFound) return;
    win::unique_hmenu menu(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenuId)));
    if (!menu) return;
    HMENU popup = ::GetSubMenu(menu.get(), 0);
    if (!popup) return;
    POINT pt{};
    ::GetCursorPos(&pt);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, 0, ::GetParent(hwnd_), nullptr);
}

namespace {

// As much of the box's text as a search reads.
constexpr size_t kKeywordChars = 1024;

}  // namespace

int CStartListViewCtrl::OpenEntry(const std::wstring& way, int mode) {
    if (UiState().notFound) return -1;
    const ResultStore& store = ResultStore::Instance();
    const int row = SelectedRow();
    const std::wstring path = store.Path(row);
    const std::wstring name = store.Name(row);
    if (ReadSettingInt(L"HideMainDlgAfterRunPrg", 0) == 1) {
        ::SendMessageW(UiState().mainWindow, kMsgHideBox, 0, 0);
        SendRecord(HideMainDlgRecord(L"OpenFile"));
    }
    if (mode == 0) {
        ::ShellExecuteW(nullptr, L"Open", L"explorer", ExplorerSelectArguments(path).c_str(), nullptr, SW_SHOW);
    } else if (store.Has(row)) {
        if (IsShellFolderName(name)) ::ShellExecuteW(nullptr, L"Open", L"explorer", path.c_str(), nullptr, SW_SHOW);
        else StartLauncher(QuoteItem(path));
    }
    ReportOpenFile(way, path, mode == 0 ? 0 : 1, name);
    // The keyword is learned with the entry, whichever way it was opened.
    if (store.Has(row)) KeywordPicks::Instance().Learn(CurrentCategory(), EditText(kKeywordChars), path);
    return RaisePriority(CurrentCategory(), path);
}

void CStartListViewCtrl::ReportOpenFile(const std::wstring& way, const std::wstring& path, int kind,
                                        const std::wstring& name) {
    OpenFileFields fields;
    fields.category = CurrentCategory();
    fields.index = SelectedRow();
    fields.way = way;
    fields.inputText = EditText(260);
    fields.name = name;
    fields.openedFile = kind != 0;
    fields.path = path;
    SendRecord(OpenFileRecord(fields));
}

void CStartListViewCtrl::DeleteEntry() {
    const int row = SelectedRow();
    ResultStore& store = ResultStore::Instance();
    const std::wstring path = store.Path(row);
    store.Remove(row);
    // The not-found row has no file behind it: only the row goes.
    if (!UiState().notFound) MoveFileToRecycleBin(path, ::GetAncestor(hwnd_, GA_ROOTOWNER));
    ListView_DeleteItem(hwnd_, row);
    // The row that moved up takes the place, so the keys go on from there.
    const int count = RowCount();
    if (row >= 0 && count > 0) SelectRow(row < count ? row : count - 1);
}
