// Filling a list box and reading its selection.

#include "searchui/dialogs/list_box_text.h"

#include <algorithm>

void FillListBox(HWND box, const std::vector<std::wstring>& texts) {
    ::SendMessageW(box, LB_RESETCONTENT, 0, 0);
    // Selects the list box's own font into its DC so the measured widths match what it draws. The
    // old object goes back before the DC is released.
    HDC dc = ::GetDC(box);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const std::wstring& text : texts) {
        ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // widest is in pixels. With no items it stays 0, and the extent becomes 8.
        widest = std::max(widest, size.cx);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    // A little beyond the text, so its last letter is not on the border.
    ::SendMessageW(box, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 8), 0);
}

std::wstring SelectedListBoxText(HWND dialog, int id) {
    HWND box = ::GetDlgItem(dialog, id);
    const LRESULT at = ::SendMessageW(box, LB_GETCURSEL, 0, 0);
    // No selection, or a failed length or text query, gives an empty text rather than an error.
    if (at == LB_ERR) return {};
    const LRESULT length = ::SendMessageW(box, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
    if (length == LB_ERR) return {};
    // One extra character holds the terminator. The text is then cut back to the count LB_GETTEXT
    // returned.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&text[0]));
    if (copied == LB_ERR) return {};
    text.resize(static_cast<size_t>(copied));
    return text;
}
