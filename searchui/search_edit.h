#pragma once
// The search box's text field: a subclassed multi-line edit that paints an
// icon square at its left and a hint area at its right (the category's grey
// placeholder, or the progress of a running index build), and forwards the
// keys that belong to the result list and the box.

#include <windows.h>

#include <string>

#include "infra/win/handle.h"
#include "infra/win/window.h"
#include "searchui/icon_cache.h"

class CSearchEdit : public win::CWindowBase {
public:
    static constexpr int kControlId = 1010;
    static constexpr DWORD kStyle = 0x54830004;
    static constexpr UINT_PTR kProgressTimer = 4660;
    static constexpr UINT kProgressPeriodMs = 500;

    HWND Create(HWND parent, const RECT& rect);
    const RECT& iconRect() const { return icon_; }
    const RECT& textRect() const { return text_; }
    const RECT& hintRect() const { return hint_; }
    // The progress of an index build is watched only while the box shows
    // and a build runs (the worker says when one begins), and no more once
    // the first build it showed has ended.
    void WatchProgress(bool shown);
    // Texts for the display scale of the box's monitor; the parts follow the
    // edit's size.
    void SetDpi(int dpi);
    // Draws its icon from `icons` (the result list's) instead of a cache of its own.
    void ShareIcons(IconCache* icons) { icons_ = icons ? icons : &ownIcons_; }
    // What an input method composes in the edit, not yet committed; empty
    // while none composes. Each change is told to the parent as EN_CHANGE.
    const std::wstring& composition() const { return composition_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Layout();
    bool OnKeyDown(WPARAM key, LPARAM lp);
    void PaintParts();
    void PaintIcon(HDC dc);
    void PaintHint(HDC dc, const std::wstring& text);
    void FollowProgress();
    void OnProgressTimer();
    void SetIconSource(const wchar_t* text);
    void SetComposition(std::wstring text);

    RECT icon_{}, text_{}, hint_{};
    win::unique_hfont font_;
    COLORREF background_ = RGB(255, 255, 255);
    std::wstring iconSource_;
    std::wstring composition_;
    IconCache ownIcons_;
    IconCache* icons_ = &ownIcons_;
    bool progressEnded_ = false;
    bool shown_ = false;
    int dpi_ = 96;
};

// The hint area's percentage: ScanProgress() x 100, -100 while no scan runs.
int ProgressPercent(double progress);
