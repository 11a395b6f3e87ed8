#pragma once
// Scoped pairs for GDI calls that must be undone in the same scope.

#include <windows.h>

namespace win {

class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { hdc_ = ::BeginPaint(hwnd_, &ps_); }
    ~PaintScope() { ::EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return hdc_; }
    const RECT& area() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC hdc_;
};

class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), hdc_(::GetDC(hwnd)) {}
    ~WindowDC() {
        if (hdc_) ::ReleaseDC(hwnd_, hdc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC dc() const { return hdc_; }

private:
    HWND hwnd_;
    HDC hdc_;
};

// Puts the previously selected object back when the scope ends.
class SelectScope {
public:
    SelectScope(HDC hdc, HGDIOBJ obj) : hdc_(hdc), old_(::SelectObject(hdc, obj)) {}
    ~SelectScope() {
        if (old_ && old_ != HGDI_ERROR) ::SelectObject(hdc_, old_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC hdc_;
    HGDIOBJ old_;
};

}  // namespace win
