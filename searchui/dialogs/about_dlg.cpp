/*
 * Fills the about dialog once when it opens and paints it. The three hyperlinks and the version
 * text are set once, and the icon is loaded at the window's DPI into icon_. HandleMessage answers
 * the colour and paint messages with the white brush and that icon. icon_ and white_ own their
 * handles for the dialog's life.
 */
#include "searchui/dialogs/about_dlg.h"

#include <string>

#include "catalog/sysinfo/text.h"
#include "infra/win/gdi_guards.h"
#include "report/report_records.h"
#include "searchui/dialogs/dialog_colors.h"
#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "shell/dpi.h"

namespace {

constexpr int kProgramIcon = 2;
// Icon size and place in 96-DPI units, scaled by ScaleTo with the window's DPI when used.
constexpr int kIconSize96 = 40;
constexpr int kIconLeft96 = 30;
constexpr int kIconTop96 = 30;

}  // namespace

std::wstring AboutVersionText() { return L"版本号: " + GbkToWide(kClientVersion); }

bool CAboutDlg::OnInitDialog() {
    CenterOnParent(hwnd_);
    home_.Attach(::GetDlgItem(hwnd_, IDC_AB_HOME), L"主页", HomePageUrl());
    tips_.Attach(::GetDlgItem(hwnd_, IDC_AB_TIPS), L"技巧", TipsPageUrl());
    forum_.Attach(::GetDlgItem(hwnd_, IDC_AB_FORUM), L"论坛", ForumUrl());
    ::SetDlgItemTextW(hwnd_, IDC_AB_VERSION, AboutVersionText().c_str());
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    const int size = ScaleTo(kIconSize96, WindowDpi(hwnd_));
    // If the load fails, icon_ stays empty and PaintIcon draws nothing.
    icon_.reset(static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, size, size, 0)));
    return true;
}

void CAboutDlg::PaintIcon() {
    win::PaintScope paint(hwnd_);
    const int dpi = WindowDpi(hwnd_);
    const int size = ScaleTo(kIconSize96, dpi);
    if (icon_)
        ::DrawIconEx(paint.dc(), ScaleTo(kIconLeft96, dpi), ScaleTo(kIconTop96, dpi), icon_.get(), size, size, 0, nullptr,
                     DI_NORMAL);
}

bool CAboutDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, INT_PTR& result) {
    switch (msg) {
    case WM_CTLCOLORDLG:
        // The brush stays owned by white_; the dialog only lends it for each message.
        result = reinterpret_cast<INT_PTR>(white_.get());
        return true;
    case WM_CTLCOLORSTATIC:
        result = PaintStaticTransparent(reinterpret_cast<HDC>(wp), white_.get());
        return true;
    case WM_PAINT:
        PaintIcon();
        result = TRUE;
        return true;
    default: return false;
    }
}
