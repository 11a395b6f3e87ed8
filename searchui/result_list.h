#pragma once
// The owner-drawn result list: one row (40 pixels at 96 dpi) per result with its icon, its
// name and its shortened path; hover selection; keys forwarded from the
// search edit; opening and deleting the selected entry.

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <memory>
#include <string>

#include "infra/win/window.h"
#include "searchui/icon_cache.h"
#include "searchui/row_layout.h"

class CStartListViewCtrl : public win::CWindowBase {
public:
    static constexpr DWORD kStyle = 0x56A30000 | 0x640D;
    static constexpr int kControlId = 1011;
    static constexpr int kMenuId = 256;
    static constexpr WORD kCmdOpenFolder = 32810;
    static constexpr WORD kCmdDelete = 32814;
    static constexpr WORD kCmdHide = 32815;
    static constexpr WORD kCmdForgetUsage = 32816;
    static constexpr WORD kCmdCopyPath = 32817;

    CStartListViewCtrl();
    HWND Create(HWND parent);

    int OpenEntry(const std::wstring& way, int mode);
    void DeleteEntry();
    void ReportOpenFile(const std::wstring& way, const std::wstring& path, int kind, const std::wstring& name);
    int SelectedRow() const { return ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); }
    void SelectRow(int row);
    int RowCount() const;
    // Rows, fonts and icons for the display scale of the monitor the list
    // is on; the row height is taken at the next change of the list's size.
    void SetDpi(int dpi);
    int dpi() const { return dpi_; }
    int RowHeight() const { return layout_.height; }
    const RowLayout& layout() const { return layout_; }

    LRESULT OnReflected(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;
    // The icons the rows draw; the search box draws from them too.
    IconCache& icons() { return icons_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    enum class RowFont { Single, Name, Detail, NotFound, Count };

    void DrawItem(const DRAWITEMSTRUCT& dis);
    // Made at the first paint that needs it and kept.
    Gdiplus::Font* Font(HDC dc, RowFont which);
    void DrawRow(HDC dc, int row);
    void DrawNotFoundRow(HDC dc);
    void UpdateEditIcon();
    void OnMouseMove(LPARAM lp);
    bool OnKeyDown(WPARAM key);
    void OnSysKeyDown(WPARAM key);
    void OnCtrlChar(WPARAM ch);
    void ShowContextMenu();
    void SetScrollRows(int rows);
    void Resize(int width, int height);
    void MoveCategory(bool toRight);

    int dpi_ = 96;
    RowLayout layout_ = RowLayoutFor(96);
    POINT lastCursor_{};
    IconCache icons_;
    std::array<std::unique_ptr<Gdiplus::Font>, static_cast<size_t>(RowFont::Count)> fonts_;
};
