#pragma once
// A button drawn entirely from a four-image strip: hover, pressed/checked and
// normal images, a tool tip of its own. A press tells the parent at once with
// WM_COMMAND and WM_USER+7 (wParam = the button's handle).

#include <windows.h>
#include <commctrl.h>

#include <string>

class CImageButton {
public:
    static constexpr UINT kPressedMessage = WM_USER + 7;
    static constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

    CImageButton() = default;
    ~CImageButton();
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;

    // The size is that of one image of the list.
    HWND Create(HWND parent, HIMAGELIST images, int commandId, DWORD style = kDefaultStyle);
    HWND hwnd() const { return hwnd_; }
    // Another list of the same strip (another display scale): the button
    // takes the size of its images.
    void SetImages(HIMAGELIST images);
    void SetTip(const std::wstring& text);
    void SetChecked(bool checked) { checked_ = checked; }
    bool checked() const { return checked_; }
    bool hover() const { return hover_; }
    bool pressed() const { return pressed_; }
    void Enable(bool enabled);

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void OnMouseMove();
    void OnButtonDown();
    void OnButtonUp(POINT pt);
    void OnMouseLeave();
    void Paint();
    void PaintParentBackground(HDC dc);
    void CreateTip();
    void Repaint() { ::InvalidateRect(hwnd_, nullptr, FALSE); }

    HWND hwnd_ = nullptr;
    HWND tip_ = nullptr;
    HIMAGELIST images_ = nullptr;
    int commandId_ = 0;
    bool hover_ = false;
    bool enabled_ = true;
    bool pressed_ = false;
    bool checked_ = false;
};
