/*
 * Runs the search box's edit, a subclassed multi-line EDIT. Its window procedure forwards list
 * keys and reports each text or composition change to the parent as EN_CHANGE. It paints the icon
 * square and hint area over the default painting. Layout splits the client area into icon, text
 * and hint rectangles by its height and width, and runs again on every WM_SIZE. Index-build
 * progress is drawn by a 500 ms timer that FollowProgress starts or kills. The file-wide
 * g_progressShown flag keeps the placeholder from overwriting the progress line until a build's
 * end has been drawn.
 */
#include "searchui/search_edit.h"

#include <imm.h>

#include <gdiplus.h>

#include "catalog/shell_folders.h"
#include "fileindex/schedule/index_schedule.h"
#include "infra/win/gdi_guards.h"
#include "searchui/categories.h"
#include "searchui/ime_composition.h"
#include "searchui/ui_state.h"
#include "shell/dpi.h"
#include "shell/settings.h"
#include "shell/skin.h"
#include "shell/skin_icons.h"

namespace {

constexpr COLORREF kHintColour = RGB(0x6F, 0x6F, 0x6F);
constexpr wchar_t kIndexingText[] = L"正在建立索引中...已完成";
// Once an index build was shown, its end must be shown too.
bool g_progressShown = false;

HFONT CreateHintFont(int dpi) {
    LOGFONTW lf{};
    // A negative height asks for character height: 95/720 of the dpi is 9.5 points, so at 96 dpi
    // MulDiv rounds 12.67 to 13 and the height is -13.
    lf.lfHeight = -::MulDiv(95, dpi, 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"宋体", LF_FACESIZE);
    return ::CreateFontIndirectW(&lf);
}

}  // namespace

int ProgressPercent(double progress) {
    // -100 is the value OnProgressTimer reads as no build running; 0.425 gives 42 because the cast
    // truncates.
    if (progress < 0) return -100;
    return static_cast<int>(progress * 100);
}

HWND CSearchEdit::Create(HWND parent, const RECT& rect) {
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", kStyle, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlId)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    // On a failed creation or subclassing, nullptr is returned and nothing else is set up.
    if (!edit || !SubclassWindow(edit)) return nullptr;
    Layout();
    // WindowProc answers kMsgScanStarted with FollowProgress, and WM_DESTROY calls StopScanNotices
    // for this same edit.
    NotifyScanStart(edit, kMsgScanStarted);
    return edit;
}

void CSearchEdit::SetDpi(int dpi) {
    dpi_ = dpi;
    // Only a repaint is needed, because the hint font and the progress sizes are built from dpi_
    // each time they are drawn.
    if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void CSearchEdit::WatchProgress(bool shown) {
    shown_ = shown;
    FollowProgress();
}

// The timer runs only while the line can change: the box shows and a build
// runs, or the line of one is still up and must show its end.
void CSearchEdit::FollowProgress() {
    if (!hwnd_) return;
    // The box must show and this edit must not yet have drawn a build's end. Then either a line is
    // already up or ScanProgress reports a build (0 or more). The first frame is drawn at once
    // instead of after 500 ms.
    if (shown_ && !progressEnded_ && (g_progressShown || ScanProgress() >= 0)) {
        ::SetTimer(hwnd_, kProgressTimer, kProgressPeriodMs, nullptr);
        OnProgressTimer();
    } else {
        ::KillTimer(hwnd_, kProgressTimer);
    }
}

void CSearchEdit::Layout() {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const int w = client.right, h = client.bottom;
    // A 300x30 client gives icon 0-30, text 30-200 and hint 200-300: a square as wide as the
    // height, then the last third of the width.
    icon_ = RECT{0, 0, h, h};
    text_ = RECT{h, 0, w - w / 3, h};
    hint_ = RECT{w - w / 3, 0, w, h};
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // The font takes the GUI font's other attributes but is as tall as the client area.
    lf.lfHeight = h;
    lf.lfWeight = FW_LIGHT;
    font_.reset(::CreateFontIndirectW(&lf));
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    background_ = ::GetSysColor(COLOR_WINDOW);
    ::SendMessageW(hwnd_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&text_));
}

LRESULT CSearchEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_KEYDOWN:
        OnKeyDown(wp, lp);
        // The keys are acted on first, and the edit still gets them afterwards.
        CallDefault(msg, wp, lp);
        return 0;
    case WM_CHAR:
        // Characters typed with Ctrl held go to the list instead of the edit.
        if (::GetKeyState(VK_CONTROL) < 0) {
            if (UiState().list) ::PostMessageW(UiState().list, WM_CHAR, wp, lp);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        if (wp == VK_MENU) ::SetFocus(hwnd_);
        break;
    case WM_PAINT: {
        // The edit draws its text first, and the icon and hint are drawn on top afterwards.
        LRESULT r = CallDefault(msg, wp, lp);
        PaintParts();
        return r;
    }
    case WM_ERASEBKGND: {
        LRESULT r = CallDefault(msg, wp, lp);
        ::SendMessageW(hwnd_, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&text_));
        PaintParts();
        return r;
    }
    case WM_SETTEXT: {
        // A multi-line edit tells its parent of typed changes only; text set
        // from elsewhere must start a search all the same.
        LRESULT r = CallDefault(msg, wp, lp);
        ::SendMessageW(::GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(kControlId, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd_));
        return r;
    }
    // The composition is read after the input method's own handling, and
    // the list refilled without touching the focus or the candidate window.
    case WM_IME_STARTCOMPOSITION: SetComposition(L""); break;
    case WM_IME_COMPOSITION: {
        LRESULT r = CallDefault(msg, wp, lp);
        // A committed string has entered the edit's text, so the composition is emptied; an
        // uncommitted one is read and stored.
        if (lp & GCS_RESULTSTR) SetComposition(L"");
        else if (lp & GCS_COMPSTR) SetComposition(ReadComposition(hwnd_));
        return r;
    }
    case WM_IME_ENDCOMPOSITION: {
        LRESULT r = CallDefault(msg, wp, lp);
        SetComposition(L"");
        return r;
    }
    case WM_SIZE: {
        LRESULT r = CallDefault(msg, wp, lp);
        Layout();
        return r;
    }
    case WM_TIMER:
        // Other timers go on to the edit's default handling.
        if (wp == kProgressTimer) {
            OnProgressTimer();
            return 0;
        }
        break;
    // lp carries the icon source text; a null pointer counts as empty.
    case kMsgEditIcon: SetIconSource(reinterpret_cast<const wchar_t*>(lp)); return 0;
    case kMsgScanStarted: FollowProgress(); return 0;
    case WM_DESTROY: StopScanNotices(hwnd_); break;
    default: break;
    }
    return CallDefault(msg, wp, lp);
}

bool CSearchEdit::OnKeyDown(WPARAM key, LPARAM lp) {
    HWND list = UiState().list;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    if (key == VK_RETURN) {
        if (list) ::PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    } else if (ctrl && key >= VK_LEFT && key <= VK_DOWN) {
        ::PostMessageW(UiState().mainWindow, kMsgMoveBox, key, 0);
    } else if (!ctrl && (key == VK_UP || key == VK_DOWN)) {
        if (list) ::SendMessageW(list, WM_KEYDOWN, key, lp);
    }
    return true;
}

void CSearchEdit::SetIconSource(const wchar_t* text) {
    std::wstring source = text ? text : L"";
    // An unchanged source returns at once, so the same icon is not painted again.
    if (source == iconSource_) return;
    iconSource_ = std::move(source);
    PaintParts();
    ::InvalidateRect(hwnd_, &text_, TRUE);
}

void CSearchEdit::PaintParts() {
    win::WindowDC dc(hwnd_);
    if (!dc.dc()) return;
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    const int w = client.right, h = client.bottom;
    {
        win::unique_hbrush fill(::CreateSolidBrush(background_));
        // Covers the icon square plus 2 pixels, and a 4-pixel strip on the border between text and
        // hint, with the edit's background.
        RECT square{0, 0, h + 2, h};
        ::FillRect(dc.dc(), &square, fill.get());
        RECT strip{w - w / 3 - 2, 0, w - w / 3 + 2, h};
        ::FillRect(dc.dc(), &strip, fill.get());
    }
    PaintIcon(dc.dc());
    std::wstring hint;
    // The placeholder shows only while the edit is empty. Its text is the setting under the
    // current category's key, or empty if that category has no key.
    if (::GetWindowTextLengthW(hwnd_) == 0) {
        const wchar_t* key = PlaceholderKey(CurrentCategory());
        if (key) hint = ReadSettingString(key, L"");
    }
    // While a progress line is up, the hint area belongs to OnProgressTimer.
    if (!g_progressShown) PaintHint(dc.dc(), hint);
}

void CSearchEdit::PaintIcon(HDC dc) {
    const bool empty = ::GetWindowTextLengthW(hwnd_) == 0;
    Gdiplus::Bitmap* bitmap = nullptr;
    // The skin's search.ico stands for an empty box, the not-found row or a missing source.
    // Otherwise the source is looked up in icons_ as a shell folder or as a path.
    if (empty || UiState().notFound || iconSource_.empty())
        bitmap = icons_->Find(IconSource::IconFile, SkinFolder() + L"search.ico");
    else if (IsShellFolderName(iconSource_)) bitmap = icons_->Find(IconSource::ShellFolder, iconSource_);
    else bitmap = icons_->Find(IconSource::Path, iconSource_);
    if (!bitmap) return;
    Gdiplus::Graphics g(dc);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    // A 32-pixel-high icon_ gives an inset of 4 and a 24x24 image drawn at (4, 4).
    const int inset = (icon_.bottom - icon_.top) / 8;
    const int side = static_cast<int>(icon_.bottom - icon_.top) - 2 * inset;
    g.DrawImage(bitmap, static_cast<int>(icon_.left) + inset, static_cast<int>(icon_.top) + inset, side, side);
}

void CSearchEdit::PaintHint(HDC dc, const std::wstring& text) {
    win::unique_hbrush fill(::CreateSolidBrush(background_));
    ::FillRect(dc, &hint_, fill.get());
    win::unique_hfont font(CreateHintFont(dpi_));
    win::SelectScope select(dc, font.get());
    ::SetTextColor(dc, kHintColour);
    ::SetBkColor(dc, background_);
    RECT area = hint_;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE | DT_VCENTER);
}

void CSearchEdit::OnProgressTimer() {
    const int p = ProgressPercent(ScanProgress());
    // With no build running and no line up, nothing is drawn. A -100 after a line was shown falls
    // through, so the line gets its end.
    if (p == -100 && !g_progressShown) return;
    g_progressShown = true;
    win::WindowDC dc(hwnd_);
    PaintHint(dc.dc(), kIndexingText);
    wchar_t percent[32] = {};
    wsprintfW(percent, L"%d%%", p);
    {
        Gdiplus::Graphics g(dc.dc());
        Gdiplus::Font font(L"Arial", PointsToPixels(14, dpi_), Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000));
        RECT client{};
        ::GetClientRect(hwnd_, &client);
        // The percentage starts 150 scaled pixels into the hint area, after the indexing text, and
        // 3 pixels down.
        Gdiplus::RectF area(static_cast<Gdiplus::REAL>(hint_.left + ScaleTo(150, dpi_)),
                            static_cast<Gdiplus::REAL>(hint_.top + ScaleTo(3, dpi_)),
                            static_cast<Gdiplus::REAL>(client.right), static_cast<Gdiplus::REAL>(client.bottom));
        g.DrawString(percent, -1, &font, area, nullptr, &red);
    }
    // A build at 100% or gone ends the line: the flag clears and the timer stops. progressEnded_,
    // never cleared here, keeps FollowProgress from restarting the timer. PaintParts brings the
    // placeholder back.
    if (p >= 100 || p == -100) {
        g_progressShown = false;
        progressEnded_ = true;
        ::KillTimer(hwnd_, kProgressTimer);
        PaintParts();
    }
}

void CSearchEdit::SetComposition(std::wstring text) {
    // An equal composition sends nothing; each real change sends one EN_CHANGE.
    if (text == composition_) return;
    composition_ = std::move(text);
    ::SendMessageW(::GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(kControlId, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd_));
}
