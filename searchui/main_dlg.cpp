/*
 * The search box's window and its handlers. OnInitDialog builds everything in a set order (message
 * hooks, tray icon, scale, hidden pop-up, the Alt+X and Alt+Enter hot keys, buttons, edit, region,
 * checked category, background) and publishes the window, edit, list and category button handles
 * in UiState for other code. HandleMessage routes window messages to handlers for hot keys, button
 * presses, scale and display changes, dragging and closing. Every size is kept in 96-DPI units and
 * scaled to dpi_ when used, and hidden_ follows visibility and decides whether the pop-up is
 * placed.
 */
#include "searchui/main_dlg.h"

#include <chrono>
#include <thread>

#include "infra/diag_log.h"
#include "infra/thread_pool.h"
#include "online/web_search.h"
#include "searchui/categories.h"
#include "searchui/dialogs/small_dialogs.h"
#include "searchui/monitor_place.h"
#include "searchui/open_records.h"
#include "searchui/ui_state.h"
#include "shell/service_hosts.h"
#include "shell/default_settings.h"
#include "shell/dpi.h"
#include "shell/settings.h"
#include "shell/skin.h"

namespace {

constexpr wchar_t kTrayTip[] = L"Sorvo桌面\nAlt+X:显示/隐藏";
// Hot key ids given to RegisterHotKey; OnHotKey tells the keys apart by the modifiers and key in
// lParam, and uses the id only to name the way in the hide record.
constexpr int kHotKeyAltX = 0;
constexpr int kHotKeyAltEnter = 1;
constexpr WORD kCmdExit = 32778;
constexpr WORD kCmdAbout = 32789;
constexpr WORD kCmdHelp = 32784;
// Pixels per kMsgMoveBox step, used as they stand without scaling to dpi_.
constexpr int kMoveStep = 5;
// Sizes at 96 DPI, scaled to dpi_ by ScaleTo wherever they are used.
constexpr int kCorner96 = 20;
constexpr int kRegionOffset96 = 2;
constexpr int kButtonTop96 = 4;
constexpr RECT kEditRect96{30, 30, 630, 60};

// leftFromRight96 is the distance of the button's left edge from the client area's right edge at
// 96 DPI. Table entry i becomes buttons_[i], so the table's order must match kClose, kMinimise,
// kOptions and kFeedback in the Button enum.
struct CaptionButton {
    SkinStrip strip;
    int commandId;
    int leftFromRight96;
};

// Creation order: close, minimise, options, feedback.
constexpr CaptionButton kCaptionButtons[] = {
    {SkinStrip::CaptionClose, 32775, 25},
    {SkinStrip::CaptionMin, 32776, 44},
    {SkinStrip::CaptionSetting, 32774, 63},
    {SkinStrip::CaptionFeedback, 32773, 82},
};

// Shown as the feedback button's tooltip.
constexpr wchar_t kKeyboardHelp[] =
    L"点击提交反馈意见\r\nCtrl+方向键:移动搜索框\r\n左右方向键:切换搜索类型\r\n上下方向键:选择搜索结果\r\n"
    L"Ctrl+h:向左选择搜索类型\r\nCtrl+l:向右选择搜索类型\r\nCtrl+j:向下移动\r\nCtrl+k:向上移动\r\n"
    L"Ctrl+i:打开目录\r\nCtrl+d:删除文件\r\nCtrl+o:打开程序";

}  // namespace

CMainDlg::CMainDlg() = default;

// The shared UiState is reset so that its window handles do not outlive the dialog.
CMainDlg::~CMainDlg() {
    UiState() = SearchUiState{};
}

bool CMainDlg::OnInitDialog() {
    DiagLog(L"OnIinitDialog started");
    dragging_ = false;
    dragPoint_ = POINT{};
    if (ReadSettingInt(L"AlwayOnTop", 0) == 1)
        ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The filter lets PreTranslateMessage see keys before they are dispatched; both hooks are
    // removed again in WM_DESTROY.
    if (auto* loop = win::CAppModule::Instance().GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    ApplyDefaultSettings();
    tray_ = std::make_unique<CTrayIcon>(hwnd_, kTrayTip, CTrayIcon::kIconId);
    hidden_ = 0;
    // dpi_ must be read before the pop-up, buttons, edit, region and background are made, since
    // each of them is scaled by it.
    dpi_ = WindowDpi(hwnd_);
    popup_.Create(hwnd_);
    popup_.SetDpi(dpi_);
    ::ShowWindow(popup_.hwnd(), SW_HIDE);
    UiState().mainWindow = hwnd_;
    ::RegisterHotKey(hwnd_, kHotKeyAltX, MOD_ALT, 'X');
    ::RegisterHotKey(hwnd_, kHotKeyAltEnter, MOD_ALT, VK_RETURN);
    // Buttons are created before LayoutButtons, which skips any button without a window, and
    // before CheckCategory, which checks them.
    CreateButtons();
    LayoutButtons();
    // Created after popup_, because the edit shares the pop-up list's icon cache.
    CreateEdit();
    ApplyRegion();
    CheckCategory(ReadSettingString(L"SearchType", L"none"));
    // background_ owns the brush that WM_CTLCOLORDLG hands out; if the load gives null, the dialog
    // keeps its default background.
    background_.reset(LoadBackgroundBrush(SkinFolder() + L"quendo.bmp", dpi_));
    UiState().list = popup_.list().hwnd();
    ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    ::SetFocus(UiState().edit);
    return false;
}

namespace {

// Maps a buttons_ index to its skin strip: indices below 4 come from kCaptionButtons, and the rest
// come from kCategories at i - 4, so i = 5 gives kCategories[1]. This relies on kFirstCategory
// equalling the caption table's size.
SkinStrip StripOfButton(size_t i) {
    return i < std::size(kCaptionButtons) ? kCaptionButtons[i].strip : kCategories[i - std::size(kCaptionButtons)].strip;
}

}  // namespace

void CMainDlg::CreateButtons() {
    for (size_t i = 0; i < std::size(kCaptionButtons); ++i)
        buttons_[i].Create(hwnd_, SkinImageList(StripOfButton(i), dpi_), kCaptionButtons[i].commandId);
    for (size_t i = 0; i < kCategories.size(); ++i) {
        CImageButton& button = buttons_[kFirstCategory + i];
        button.Create(hwnd_, SkinImageList(StripOfButton(kFirstCategory + i), dpi_), kCategories[i].commandId);
        // Category button handles go into UiState in kCategories order.
        UiState().categoryButtons[i] = button.hwnd();
    }
    buttons_[kClose].SetTip(L"最小化搜索框");
    buttons_[kMinimise].SetTip(L"最小化搜索框");
    buttons_[kOptions].SetTip(L"选项");
    buttons_[kFeedback].SetTip(kKeyboardHelp);
}

void CMainDlg::LayoutButtons() {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const int y = ScaleTo(kButtonTop96, dpi_);
    // x is measured from the client area's right edge, so the buttons stay right-aligned at any
    // width; their size is left as it is.
    auto place = [&](CImageButton& button, int leftFromRight96) {
        if (!button.hwnd()) return;
        ::SetWindowPos(button.hwnd(), nullptr, client.right - ScaleTo(leftFromRight96, dpi_), y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (size_t i = 0; i < std::size(kCaptionButtons); ++i) place(buttons_[i], kCaptionButtons[i].leftFromRight96);
    for (size_t i = 0; i < kCategories.size(); ++i) place(buttons_[kFirstCategory + i], kCategories[i].leftFromRight96);
}

// Each corner of kEditRect96 is scaled on its own; at 96 DPI the edit spans (30,30)-(630,60), 600
// by 30 pixels.
RECT CMainDlg::EditRect() const {
    return RECT{ScaleTo(kEditRect96.left, dpi_), ScaleTo(kEditRect96.top, dpi_), ScaleTo(kEditRect96.right, dpi_),
                ScaleTo(kEditRect96.bottom, dpi_)};
}

void CMainDlg::CreateEdit() {
    HWND edit = edit_.Create(hwnd_, EditRect());
    edit_.SetDpi(dpi_);
    // Holds a pointer into popup_; popup_ is declared before edit_, so it is destroyed after the
    // edit.
    edit_.ShareIcons(&popup_.list().icons());
    ::ShowWindow(edit, SW_SHOW);
    UiState().edit = edit;
}

// Region coordinates are relative to the window. The round rectangle has the window's size,
// shifted by offset on both axes, with corners scaled to dpi_. Once SetWindowRgn succeeds, the
// system owns the region, and TRUE makes the window repaint.
void CMainDlg::ApplyRegion() {
    RECT window{};
    ::GetWindowRect(hwnd_, &window);
    const int offset = ScaleTo(kRegionOffset96, dpi_);
    const int corner = ScaleTo(kCorner96, dpi_);
    ::SetWindowRgn(hwnd_,
                   ::CreateRoundRectRgn(offset, offset, window.right - window.left + offset,
                                        window.bottom - window.top + offset, corner, corner),
                   TRUE);
}

void CMainDlg::ApplyDpi() {
    // Every button gets image lists rebuilt at the new scale.
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i].SetImages(SkinImageList(StripOfButton(i), dpi_));
    LayoutButtons();
    const RECT edit = EditRect();
    edit_.SetDpi(dpi_);
    if (edit_.hwnd())
        ::SetWindowPos(edit_.hwnd(), nullptr, edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyRegion();
    // If the brush cannot be loaded at the new scale, the old brush stays.
    if (HBRUSH brush = LoadBackgroundBrush(SkinFolder() + L"quendo.bmp", dpi_)) background_.reset(brush);
    popup_.SetDpi(dpi_);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The system proposes the box's rectangle at the new scale; the parts follow.
void CMainDlg::OnDpiChanged(int dpi, const RECT* suggested) {
    // A zero or negative DPI is ignored. The suggested rectangle is applied before ApplyDpi,
    // because LayoutButtons and ApplyRegion read the window's new size.
    if (dpi <= 0) return;
    dpi_ = dpi;
    if (suggested)
        ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyDpi();
    // While the box is shown, the pop-up is placed again at the selected row, or at row 0 when
    // none is selected.
    if (!hidden_) {
        const int selected = popup_.list().SelectedRow();
        PlacePopup(selected < 0 ? 0 : selected);
    }
}

void CMainDlg::PutBackOnAMonitor() {
    RECT box{};
    ::GetWindowRect(hwnd_, &box);
    // Nothing moves unless the box lies on no monitor; it then goes to the nearest work area, and
    // using that area as both source and target gives BoxPlaceOn the same relative place.
    if (!OffEveryMonitor(box)) return;
    const RECT nearest = WorkAreaOf(box);
    const POINT at = BoxPlaceOn(box, nearest, nearest);
    ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDlg::MoveToCursorMonitor() {
    // The box is first brought onto a monitor, so the comparison below starts from a place that
    // can be seen.
    PutBackOnAMonitor();
    POINT cursor{};
    if (!::GetCursorPos(&cursor)) return;
    RECT box{};
    ::GetWindowRect(hwnd_, &box);
    HMONITOR target = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    // When the cursor is on the box's nearest monitor, the box stays where it is.
    if (target == ::MonitorFromRect(&box, MONITOR_DEFAULTTONEAREST)) return;
    // Between monitors of different scales the move itself brings
    // WM_DPICHANGED (per-monitor aware, on systems that have it).
    const POINT at = BoxPlaceOn(box, WorkAreaOf(box), WorkAreaAt(cursor));
    ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDlg::CheckCategory(const std::wstring& name) {
    // "none" checks the first category button; any other name uses CategoryIndex, and an index
    // outside the table checks no button.
    const int checked = name == L"none" ? 0 : CategoryIndex(name);
    for (size_t i = 0; i < kCategories.size(); ++i) {
        CImageButton& button = buttons_[kFirstCategory + i];
        button.SetChecked(static_cast<int>(i) == checked);
        if (button.hwnd()) {
            ::InvalidateRect(button.hwnd(), nullptr, FALSE);
            ::UpdateWindow(button.hwnd());
        }
    }
}

bool CMainDlg::PreTranslateMessage(MSG* msg) {
    if (!hwnd_) return false;
    HWND focus = ::GetFocus();
    HWND edit = UiState().edit;
    // Escape in the edit clears it and posts EN_CHANGE, so the search runs again on empty text
    // through OnCommand; returning true swallows the key.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && focus == edit && edit) {
        ::SetWindowTextW(edit, L"");
        ::PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(CSearchEdit::kControlId, EN_CHANGE),
                       reinterpret_cast<LPARAM>(edit));
        return true;
    }
    // Focus that lands on the dialog itself is moved to the edit, so typed keys always reach it.
    if (focus == hwnd_ && edit) ::SetFocus(edit);
    return ::IsDialogMessageW(hwnd_, msg) != FALSE;
}

bool CMainDlg::OnIdle() { return false; }

void CMainDlg::ShowBox() {
    hidden_ = 0;
    PutBackOnAMonitor();
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    // The box may have come up on another monitor: the pop-up follows it.
    const int selected = popup_.list().SelectedRow();
    // The pop-up is placed only when the list has rows, at the selected row or at row 0.
    if (popup_.list().RowCount() > 0) PlacePopup(selected < 0 ? 0 : selected);
    ::SetForegroundWindow(hwnd_);
    if (UiState().edit) ::SetFocus(UiState().edit);
}

void CMainDlg::HideBox() {
    // The pop-up is hidden together with the box.
    hidden_ = 1;
    ::ShowWindow(popup_.hwnd(), SW_HIDE);
    ::ShowWindow(hwnd_, SW_HIDE);
}

// The hidden flag follows the window whoever showed it (a second start of
// the program shows it from outside). A hidden box wakes for nothing: the
// index progress line is watched only while it can be seen.
void CMainDlg::OnVisibility(UINT flags) {
    if (flags & SWP_SHOWWINDOW) {
        hidden_ = 0;
        // On showing, OnTextChanged searches only if the text now differs from the one searched
        // last.
        OnTextChanged();
        edit_.WatchProgress(true);
    } else if (flags & SWP_HIDEWINDOW) {
        hidden_ = 1;
        edit_.WatchProgress(false);
    }
}

void CMainDlg::HideWithRecord(const wchar_t* way) {
    HideBox();
    SendRecord(HideMainDlgRecord(way));
}

void CMainDlg::OnHotKey(WPARAM id, LPARAM lp) {
    // For WM_HOTKEY, lParam carries the modifiers in its low word and the virtual key in its high
    // word.
    const UINT modifiers = LOWORD(lp);
    const UINT key = HIWORD(lp);
    if (modifiers == MOD_ALT && key == 'X') {
        // Alt+X toggles the box; a hidden box first moves to the cursor's monitor. A WM_HOTKEY
        // with id 1 that carries Alt+X is recorded as a tray click.
        if (hidden_ == 1) {
            MoveToCursorMonitor();
            ShowBox();
        }
        else HideWithRecord(id == 1 ? L"ClickTray" : L"QuickKey_Alt+X");
    } else if (modifiers == MOD_ALT && key == VK_RETURN) {
        RunWebSearch(EditText(1024));
    }
}

void CMainDlg::OnButtonPressed(HWND button) {
    // Buttons are matched by window handle; the close and minimise buttons only hide the box.
    if (button == buttons_[kClose].hwnd()) return HideWithRecord(L"ClickCloseButton");
    if (button == buttons_[kMinimise].hwnd()) return HideWithRecord(L"ClickMinButton");
    if (button == buttons_[kOptions].hwnd()) return ShowOptionsDialog(::GetActiveWindow());
    if (button == buttons_[kFeedback].hwnd()) return ShowFeedbackDialog(::GetActiveWindow());
    for (size_t i = 0; i < kCategories.size(); ++i) {
        if (button != buttons_[kFirstCategory + i].hwnd()) continue;
        // The category is written to the settings before OnEditings, because OnEditings reads
        // SearchType from them.
        WriteSettingString(L"SearchType", kCategories[i].name);
        if (UiState().edit) ::InvalidateRect(UiState().edit, nullptr, TRUE);
        OnEditings();
        CheckCategory(kCategories[i].name);
        return;
    }
}

void CMainDlg::MoveBy(int dx, int dy) {
    RECT box{};
    ::GetWindowRect(hwnd_, &box);
    ::SetWindowPos(hwnd_, nullptr, box.left + dx, box.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The pop-up follows the box and is placed again at row 0.
    PlacePopup(0);
    if (UiState().edit) ::SetFocus(UiState().edit);
}

bool CMainDlg::OnMouse(UINT msg, LPARAM lp) {
    // The coordinates are cast to short so that negative values keep their sign.
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    if (msg == WM_LBUTTONDOWN) {
        // A press anywhere on the dialog's own surface starts a drag. The press point is kept in
        // client coordinates, and the capture keeps mouse moves arriving after the cursor leaves
        // the box. Returning false lets default processing go on.
        dragging_ = true;
        dragPoint_ = pt;
        ::SetCapture(hwnd_);
        return false;
    }
    if (msg == WM_MOUSEMOVE && dragging_) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::SetWindowPos(hwnd_, nullptr, cursor.x - dragPoint_.x, cursor.y - dragPoint_.y, 0, 0,
                       SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOZORDER);
        PlacePopup(0);
        if (UiState().edit) ::SetFocus(UiState().edit);
        return true;
    }
    if (msg == WM_LBUTTONUP && dragging_) {
        dragging_ = false;
        ::ReleaseCapture();
        return true;
    }
    return false;
}

void CMainDlg::CloseProgram(bool waitForTray) {
    // The tray icon is removed before the window goes. The WM_CLOSE path waits 2 ms after removing
    // it; the menu's exit does not wait.
    if (tray_) tray_->RemoveIcon();
    if (waitForTray) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    DestroyWindow();
    ::PostQuitMessage(0);
}

bool CMainDlg::OnCommand(WORD id, WORD code, HWND) {
    if (id == CSearchEdit::kControlId) {
        if (code == EN_CHANGE) OnTextChanged();
        // Edit notifications other than EN_CHANGE are reported as not handled.
        return code == EN_CHANGE;
    }
    switch (id) {
    case kCmdExit: CloseProgram(false); return true;
    case kCmdAbout: ShowAboutDialog(::GetActiveWindow()); return true;
    // The help page is the HelpServer address followed by "/trick".
    case kCmdHelp: OpenUrl(ServiceAddress(Service::HelpServer) + L"/trick"); return true;
    default: return false;
    }
}

bool CMainDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) {
    switch (msg) {
    case WM_CLOSE:
    case kMsgCloseProgram: CloseProgram(true); result = TRUE; return true;
    case WM_ENDSESSION:
        // The process may end as soon as this returns: the worker is stopped
        // at a batch boundary first, so no index transaction is left open.
        if (wp) CPwThreadPool::Stop(g_threadPool.exchange(nullptr));
        return true;
    case CImageButton::kPressedMessage: OnButtonPressed(reinterpret_cast<HWND>(wp)); return true;
    case kMsgHideBox: HideBox(); return true;
    case kMsgSearchAgain: OnEditings(); return true;
    // The AlwayOnTop setting is read again each time this message arrives.
    case kMsgApplyTopMost:
        ::SetWindowPos(hwnd_, ReadSettingInt(L"AlwayOnTop", 0) == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE);
        return true;
    case kMsgMoveBox:
        // The arrow key in wp picks the direction: VK_LEFT gives (-5,0), VK_DOWN gives (0,5), and
        // any other key moves by nothing.
        MoveBy(wp == VK_LEFT ? -kMoveStep : wp == VK_RIGHT ? kMoveStep : 0,
               wp == VK_UP ? -kMoveStep : wp == VK_DOWN ? kMoveStep : 0);
        return true;
    case WM_HOTKEY: OnHotKey(wp, lp); return true;
    // The new DPI is in the low word of wParam, and lParam points to the suggested rectangle.
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wp), reinterpret_cast<const RECT*>(lp)); return true;
    case WM_DISPLAYCHANGE:
        PutBackOnAMonitor();
        if (!hidden_) PlacePopup(0);
        // Returning false lets default processing run after the box is put back.
        return false;
    case WM_WINDOWPOSCHANGED: OnVisibility(reinterpret_cast<const WINDOWPOS*>(lp)->flags); return false;
    case WM_CTLCOLORDLG:
        if (!background_) return false;
        // The returned brush paints the dialog's background with the skin bitmap.
        result = reinterpret_cast<INT_PTR>(background_.get());
        return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return OnMouse(msg, lp);
    case WM_DESTROY:
        if (auto* loop = win::CAppModule::Instance().GetMessageLoop()) {
            loop->RemoveMessageFilter(this);
            loop->RemoveIdleHandler(this);
        }
        return false;
    default: return false;
    }
}
