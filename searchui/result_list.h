#pragma once
// The owner-drawn result list: one 40-pixel row per result with its icon, its
// name and its shortened path; hover selection; keys forwarded from the
// search edit; opening and deleting the selected entry.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "infra/win/window.h"

class CStartListViewCtrl : public win::CWindowBase {
public:
    static constexpr DWORD kStyle = 0x56A30000 | 0x640D;
    static constexpr int kControlId = 1011;
    static constexpr int kMenuId = 256;
    static constexpr WORD kCmdOpenFolder = 32810;
    static constexpr WORD kCmdDelete = 32814;

    CStartListViewCtrl();
    HWND Create(HWND parent);

    int OpenEntry(const std::wstring& way, int mode);
    void DeleteEntry();
    void ReportOpenFile(const std::wstring& way, const std::wstring& path, int kind, const std::wstring& name);
    int SelectedRow() const;
    void SelectRow(int row);
    int RowCount() const;

    LRESULT OnReflected(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& dis);
    void DrawRow(HDC dc, int row);
    void DrawNotFoundRow(HDC dc);
    void UpdateEditIcon();
    void OnMouseMove(LPARAM lp);
    bool OnKeyDown(WPARAM key);
    void OnSysKeyDown(WPARAM key);
    void OnCtrlChar(WPARAM ch);
    void ShowContextMenu();
    void SetScrollRows(int rows);
    void MoveCategory(bool toRight);

    POINT lastCursor_{};
};
