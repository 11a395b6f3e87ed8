/*
 * Implements an image button as a window of its own class, whose procedure finds the object
 * through GWLP_USERDATA. Its images come from an image list used as a strip: 3 normal, 2 hover and
 * 1 the pressed overlay, and the button is sized to one image. Mouse messages update hover_ and
 * pressed_ and repaint. A press posts kPressedMessage to the parent, and a release inside the
 * client posts WM_COMMAND with BN_CLICKED and the command id. A tooltip is attached to the button
 * through the parent.
 */
#include "shell/image_button.h"

#include "infra/win/gdi_guards.h"

namespace {

constexpr wchar_t kClassName[] = L"QuendoImageButton";
constexpr int kTipWidth = 300;
constexpr int kTipAutoPopMs = 30000;

enum StripImage { kUnused = 0, kPressedImage = 1, kHoverImage = 2, kNormalImage = 3 };

bool RegisterButtonClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The class is registered once per module instance; later buttons find it here.
    if (::GetClassInfoExW(instance, kClassName, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    // DefWindowProcW handles messages during creation, until Create swaps in WndProc after storing
    // the object pointer.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc) != 0;
}

}  // namespace

// Green parts of the strip show the parent's background, which must be put
// back first when the button repaints alone (hover changes).
void CImageButton::PaintParentBackground(HDC dc) {
    HWND parent = ::GetParent(hwnd_);
    // The parent's WM_CTLCOLORDLG answer serves as its background brush; without one, nothing is
    // filled.
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(parent)));
    if (!brush) return;
    POINT origin{0, 0};
    ::MapWindowPoints(hwnd_, parent, &origin, 1);
    POINT old{};
    ::SetBrushOrgEx(dc, -origin.x, -origin.y, &old);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    ::FillRect(dc, &client, brush);
    ::SetBrushOrgEx(dc, old.x, old.y, nullptr);
}

CImageButton::~CImageButton() {
    if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
    // The object pointer is cleared first, so messages sent while the window is destroyed no
    // longer reach this object.
    if (hwnd_ && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

HWND CImageButton::Create(HWND parent, HIMAGELIST images, int commandId, DWORD style) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    if (!instance) instance = ::GetModuleHandleW(nullptr);
    if (!RegisterButtonClass(instance)) return nullptr;
    images_ = images;
    commandId_ = commandId;
    int cx = 0, cy = 0;
    // An empty or missing image list leaves the button 0x0.
    if (images_ && ::ImageList_GetImageCount(images_) > 0) ::ImageList_GetIconSize(images_, &cx, &cy);
    hwnd_ = ::CreateWindowExW(0, kClassName, L"", style, 0, 0, cx, cy, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId)), instance, nullptr);
    if (!hwnd_) return nullptr;
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CImageButton::WndProc));
    CreateTip();
    return hwnd_;
}

void CImageButton::SetImages(HIMAGELIST images) {
    images_ = images;
    int cx = 0, cy = 0;
    if (images_ && ::ImageList_GetImageCount(images_) > 0) ::ImageList_GetIconSize(images_, &cx, &cy);
    if (hwnd_) ::SetWindowPos(hwnd_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Repaint();
}

void CImageButton::CreateTip() {
    // The tooltip is owned by the button, so it is destroyed with it.
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, nullptr, nullptr);
    if (!tip_) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tooltip see the
    // button's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = ::GetParent(hwnd_);
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    // The tooltip starts with empty text, which SetTip replaces.
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    ::SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTipAutoPopMs);
}

void CImageButton::SetTip(const std::wstring& text) {
    if (!tip_) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = ::GetParent(hwnd_);
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CImageButton::Enable(bool enabled) {
    enabled_ = enabled;
    Repaint();
}

LRESULT CALLBACK CImageButton::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CImageButton*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before the pointer is stored, or after WM_NCDESTROY clears it, get default
    // handling.
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->Handle(msg, wp, lp);
    } catch (...) {
        // An exception thrown by a handler stops here and falls back to default handling.
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT CImageButton::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEMOVE: OnMouseMove(); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(); return 0;
    // The cast to short keeps coordinates left of or above the button negative, so PtInRect puts
    // them outside the client.
    case WM_LBUTTONUP: OnButtonUp(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}); return 0;
    // The background is not erased here; Paint fills it from the parent itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        tip_ = nullptr;
        return 0;
    default: return ::DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

void CImageButton::OnMouseMove() {
    // Leave tracking is set again on each move, so WM_MOUSELEAVE arrives when the pointer goes.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
    ::TrackMouseEvent(&track);
    // A repaint happens only on entering hover, not on every move.
    if (!hover_ && !pressed_) {
        hover_ = true;
        Repaint();
    }
}

void CImageButton::OnMouseLeave() {
    if (!hover_) return;
    hover_ = false;
    pressed_ = false;
    Repaint();
}

void CImageButton::OnButtonDown() {
    if (!enabled_) return;
    HWND self = hwnd_;
    HWND parent = ::GetParent(hwnd_);
    ::SetCapture(hwnd_);
    pressed_ = true;
    hover_ = false;
    Repaint();
    // The release is handled at once with point (0, 0), which lies in any non-empty client, so
    // BN_CLICKED is posted at the press, before kPressedMessage.
    OnButtonUp(POINT{0, 0});
    ::PostMessageW(parent, kPressedMessage, reinterpret_cast<WPARAM>(self), 0);
}

void CImageButton::OnButtonUp(POINT pt) {
    pressed_ = false;
    // Capture is released only if this button holds it.
    if (::GetCapture() == hwnd_) ::ReleaseCapture();
    if (!enabled_) return;
    hover_ = false;
    Repaint();
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    if (::PtInRect(&client, pt))
        ::PostMessageW(::GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(commandId_, BN_CLICKED),
                       reinterpret_cast<LPARAM>(hwnd_));
}

void CImageButton::Paint() {
    win::PaintScope paint(hwnd_);
    PaintParentBackground(paint.dc());
    if (!images_) return;
    // A disabled button always shows the normal image; the hover image needs the button enabled.
    int image = (enabled_ && hover_) ? kHoverImage : kNormalImage;
    ::ImageList_Draw(images_, image, paint.dc(), 0, 0, ILD_TRANSPARENT);
    // The pressed image is drawn over the base image while the button is pressed or checked.
    if (enabled_ && (pressed_ || checked_)) ::ImageList_Draw(images_, kPressedImage, paint.dc(), 0, 0, ILD_TRANSPARENT);
}
