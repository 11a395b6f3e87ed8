// Drawing of the result rows with GDI+: every row from scratch on each
// WM_DRAWITEM, its icon from the list's icon cache.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "catalog/shell_folders.h"
#include "infra/win/handle.h"
#include "searchui/result_list.h"
#include "searchui/result_store.h"
#include "searchui/row_text.h"
#include "searchui/ui_state.h"
#include "shell/dpi.h"
#include "shell/settings.h"
#include "shell/skin.h"
#include "shell/skin_icons.h"

namespace {

// Opaque ARGB colours for a selected result row, a selected not-found row and the path line of an
// unselected row; a selected row draws its path in black.
constexpr Gdiplus::ARGB kSelectedBack = 0xFF72C4EF;
constexpr Gdiplus::ARGB kNotFoundSelectedBack = 0xFFE2EBFF;
constexpr Gdiplus::ARGB kDetailColour = 0xFF166085;

// LVM_GETITEMRECT reads which part to measure (LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL) from the
// rectangle's left field, so `part` is stored there before the call.
RECT ItemRect(HWND list, int row, int part) {
    RECT r{};
    r.left = part;
    ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

// GDI+ finds faces by their exact family name only; a face it does not
// know (宋体 on a system with substitutes) goes through GDI's font mapping.
// Sizes are in pixels for the list's display scale, whatever the device
// context's own resolution says.
std::unique_ptr<Gdiplus::Font> MakeFont(HDC dc, const wchar_t* face, float pixels) {
    auto font = std::make_unique<Gdiplus::Font>(face, pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    // A face GDI+ cannot find leaves the font with a failed status, so the status is checked
    // before the font is used.
    if (font->GetLastStatus() == Gdiplus::Ok) return font;
    LOGFONTW lf{};
    // A negative lfHeight asks GDI for the character height rather than the cell height, rounded
    // to the nearest pixel: 13.6 becomes -14.
    lf.lfHeight = -static_cast<LONG>(pixels + 0.5f);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    win::unique_hfont gdiFont(::CreateFontIndirectW(&lf));
    return std::make_unique<Gdiplus::Font>(dc, gdiFont.get());
}

// Turns edges into GDI+'s origin-plus-size form: left 10 and right 110 give width 100.
Gdiplus::RectF ToRectF(LONG left, LONG top, LONG right, LONG bottom) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                          static_cast<Gdiplus::REAL>(right - left), static_cast<Gdiplus::REAL>(bottom - top));
}

// Reads the first-column text into a zeroed 1024-character buffer, so a longer text comes back cut
// and a failed read gives an empty string.
std::wstring ItemText(HWND list, int row) {
    std::vector<wchar_t> buffer(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer.data();
}

}  // namespace

// Caches one font per kind; SetDpi clears them, so the next paint rebuilds them at the new layout
// sizes.
Gdiplus::Font* CStartListViewCtrl::Font(HDC dc, RowFont which) {
    std::unique_ptr<Gdiplus::Font>& font = fonts_[static_cast<size_t>(which)];
    if (font) return font.get();
    switch (which) {
    case RowFont::Single: font = MakeFont(dc, L"Arial", layout_.singlePixels); break;
    case RowFont::Name: font = MakeFont(dc, L"Arial", layout_.namePixels); break;
    case RowFont::Detail: font = MakeFont(dc, L"Arial", layout_.detailPixels); break;
    default: font = MakeFont(dc, L"宋体", layout_.notFoundPixels); break;
    }
    return font.get();
}

// In the not-found state one special row is drawn whatever itemID says, and the edit icon is
// refreshed on every draw; otherwise only drawing the selected row refreshes it.
void CStartListViewCtrl::DrawItem(const DRAWITEMSTRUCT& dis) {
    const int row = static_cast<int>(dis.itemID);
    if (UiState().notFound) {
        UpdateEditIcon();
        DrawNotFoundRow(dis.hDC);
        return;
    }
    if (row == SelectedRow()) UpdateEditIcon();
    DrawRow(dis.hDC, row);
}

// Paints the whole row, background first, because the list swallows WM_ERASEBKGND and nothing else
// clears the old pixels.
void CStartListViewCtrl::DrawRow(HDC dc, int row) {
    const ResultStore& store = ResultStore::Instance();
    const bool selected = row == SelectedRow();
    const RECT r = ItemRect(hwnd_, row, LVIR_BOUNDS);
    Gdiplus::Graphics g(dc);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::SolidBrush back(Gdiplus::Color(selected ? kSelectedBack : 0xFFFFFFFF));
    g.FillRectangle(&back, ToRectF(r.left, r.top, r.right, r.bottom));

    // The name comes from the list item's text and the path from the store at the same index, so
    // both must stay in step, as DeleteEntry keeps them.
    const std::wstring name = RowName(ItemText(hwnd_, row));
    const std::wstring path = store.Path(row);
    const std::wstring detail = ShortenPath(path);
    const bool folder = IsShellFolderName(name);
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    // The path ellipsis cuts the middle of a long text and keeps both of its ends visible.
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisPath);
    // A row with no path to show, or a shell folder, gets one centred line; otherwise the name is
    // drawn at nameTop and the shortened path at detailTop within half a row.
    if (detail.empty() || folder) {
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        g.DrawString(name.c_str(), -1, Font(dc, RowFont::Single),
                     ToRectF(r.left + layout_.textLeft, r.top, r.right, r.bottom), &format, &black);
    } else {
        Gdiplus::SolidBrush detailBrush(Gdiplus::Color(selected ? 0xFF000000 : kDetailColour));
        g.DrawString(name.c_str(), -1, Font(dc, RowFont::Name),
                     ToRectF(r.left + layout_.textLeft, r.top + layout_.nameTop, r.right, r.bottom), &format, &black);
        g.DrawString(detail.c_str(), -1, Font(dc, RowFont::Detail),
                     ToRectF(r.left + layout_.textLeft, r.top + layout_.detailTop, r.right,
                             r.top + layout_.detailTop + layout_.height / 2),
                     &format, &detailBrush);
    }
    const RECT icon = ItemRect(hwnd_, row, LVIR_ICON);
    const int side = layout_.iconSide;
    // Shell folders look up their icon by name and files by path; a null bitmap leaves the row
    // without an icon.
    Gdiplus::Bitmap* bitmap = folder ? icons_.FindScaled(IconSource::ShellFolder, name, side)
                                     : icons_.FindScaled(IconSource::Path, path, side);
    if (bitmap)
        g.DrawImage(bitmap, static_cast<int>(icon.left) + layout_.iconLeft, static_cast<int>(icon.top) + layout_.iconTop,
                    side, side);
}

// The not-found row is row 0 and offers a web search; the engine setting and the edit text are
// read again on every paint.
void CStartListViewCtrl::DrawNotFoundRow(HDC dc) {
    const std::wstring engine = ReadSettingString(L"DefaultSearchEngine", L"");
    const bool selected = SelectedRow() == 0;
    const RECT r = ItemRect(hwnd_, 0, LVIR_BOUNDS);
    const RECT label = ItemRect(hwnd_, 0, LVIR_LABEL);
    const RECT iconRect = ItemRect(hwnd_, 0, LVIR_ICON);
    Gdiplus::Graphics g(dc);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::SolidBrush back(Gdiplus::Color(selected ? kNotFoundSelectedBack : 0xFFFFFFFF));
    g.FillRectangle(&back, ToRectF(r.left, r.top, r.right, r.bottom));

    const std::wstring text = NotFoundText(engine, EditText(260));
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
    g.DrawString(text.c_str(), -1, Font(dc, RowFont::NotFound), ToRectF(label.left + layout_.notFoundLeft, r.top + layout_.notFoundTop, r.right, r.bottom), nullptr,
                 &black);

    // Only the engines baidu and google have an icon file; any other engine draws the text alone.
    const wchar_t* iconFile = engine == L"baidu" ? L"baidu.ico" : engine == L"google" ? L"google.ico" : nullptr;
    if (!iconFile) return;
    // The icon's natural size is a 96-dpi length.
    Gdiplus::Bitmap* natural = icons_.Find(IconSource::IconFile, SkinFolder() + iconFile);
    if (!natural) return;
    // At 96 dpi the natural bitmap is used as it is; at any other scale a copy scaled by the same
    // rule as other 96-dpi lengths is fetched instead.
    const int side = ScaleTo(static_cast<int>(natural->GetWidth()), dpi_);
    Gdiplus::Bitmap* bitmap = dpi_ == 96 ? natural : icons_.FindScaled(IconSource::IconFile, SkinFolder() + iconFile, side);
    if (bitmap)
        g.DrawImage(bitmap, static_cast<int>(iconRect.left), static_cast<int>(r.top) + layout_.notFoundIconTop,
                    static_cast<int>(bitmap->GetWidth()), static_cast<int>(bitmap->GetHeight()));
}

// The pointer in lParam is valid only while SendMessageW runs, which is synchronous, because
// `source` is destroyed when this method returns.
void CStartListViewCtrl::UpdateEditIcon() {
    HWND edit = UiState().edit;
    if (!edit) return;
    const ResultStore& store = ResultStore::Instance();
    const int row = SelectedRow();
    const std::wstring name = store.Name(row);
    const std::wstring source = IsShellFolderName(name) ? name : store.Path(row);
    ::SendMessageW(edit, kMsgEditIcon, 0, reinterpret_cast<LPARAM>(source.c_str()));
}
