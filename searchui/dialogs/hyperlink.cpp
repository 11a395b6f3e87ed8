/*
 * Turns a static control into a link. Attach subclasses the control and sets its text and target.
 * It also adds SS_NOTIFY and an underlined copy of the control's font. OnReflected handles
 * WM_CTLCOLORSTATIC by colouring the text blue, and handles an STN_CLICKED command by opening the
 * target through g_opener. WindowProc shows the hand cursor.
 */
#include "searchui/dialogs/hyperlink.h"

#include <shellapi.h>

namespace {

void OpenWithShell(const std::wstring& target) {
    ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Every link calls this opener. SetLinkOpenerForTesting replaces it, and passing null puts the
// shell opener back.
LinkOpener g_opener = &OpenWithShell;

}  // namespace

void SetLinkOpenerForTesting(LinkOpener opener) { g_opener = opener ? opener : &OpenWithShell; }

bool CHyperLink::Attach(HWND control, const std::wstring& text, const std::wstring& target) {
    if (!control || !SubclassWindow(control)) return false;
    target_ = target;
    ::SetWindowTextW(control, text.c_str());
    ::SetWindowLongPtrW(control, GWL_STYLE, ::GetWindowLongPtrW(control, GWL_STYLE) | SS_NOTIFY);
    HFONT base = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    // A control without a font gets an underlined DEFAULT_GUI_FONT. If GetObjectW fails, the link
    // keeps its font without an underline. underlined_ owns the new font, so the font lives as
    // long as the link.
    if (::GetObjectW(base ? base : ::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) {
        font.lfUnderline = TRUE;
        underlined_.reset(::CreateFontIndirectW(&font));
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(underlined_.get()), TRUE);
    }
    return true;
}

LRESULT CHyperLink::OnReflected(UINT msg, WPARAM wp, LPARAM, bool& handled) {
    if (msg == WM_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetTextColor(dc, RGB(0, 0, 255));
        ::SetBkMode(dc, TRANSPARENT);
        handled = true;
        HWND parent = ::GetParent(hwnd_);
        // The background brush is whatever the parent returns for WM_CTLCOLORDLG, so the link
        // matches the dialog's background.
        return ::SendMessageW(parent, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(parent));
    }
    if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED) {
        g_opener(target_);
        handled = true;
        return 0;
    }
    // Any other message is reported as not handled, so it is left to the caller.
    handled = false;
    return 0;
}

LRESULT CHyperLink::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETCURSOR) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CallDefault(msg, wp, lp);
}
