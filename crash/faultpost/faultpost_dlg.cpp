#include "crash/faultpost/faultpost_dlg.h"

#include "crash/faultpost/archive_name.h"
#include "crash/faultpost/faultpost_res.h"
#include "infra/win/gdi_guards.h"

namespace {

constexpr LCID kChineseLocale = 2052;
constexpr LCID kEnglishLocale = 1033;

WORD ResourceLanguage() {
    return ::GetThreadLocale() == kChineseLocale ? MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                                                 : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

// Height of the white header band in dialog units, per language version.
int BandHeightUnits() { return ::GetThreadLocale() == kChineseLocale ? 33 : 41; }

void CenterOnOwnerOrScreen(HWND hwnd) {
    RECT area{};
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    if (owner) ::GetWindowRect(owner, &area);
    else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT self{};
    ::GetWindowRect(hwnd, &self);
    int w = self.right - self.left, h = self.bottom - self.top;
    ::SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - w) / 2,
                   area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LCID FaultpostThreadLocale(LCID current) { return current == kChineseLocale ? kChineseLocale : kEnglishLocale; }

HWND CFaultpostDlg::CreateForLocale(HINSTANCE instance) {
    HRSRC found = ::FindResourceExW(instance, RT_DIALOG, MAKEINTRESOURCEW(IDD_FAULTPOST), ResourceLanguage());
    if (!found) found = ::FindResourceW(instance, MAKEINTRESOURCEW(IDD_FAULTPOST), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
    auto* templ = loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
    if (!templ) return nullptr;
    return CreateIndirect(nullptr, templ, instance);
}

bool CFaultpostDlg::OnInitDialog() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    icon_.reset(static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_FAULTPOST), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.reset(static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_FAULTPOST), IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0)));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    ::SendDlgItemMessageW(hwnd_, IDC_CRASH_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon_.get()), 0);

    ::CheckDlgButton(hwnd_, IDC_RESTART, BST_CHECKED);
    ::ShowWindow(::GetDlgItem(hwnd_, IDC_HEADER_PLAYER), SW_HIDE);
    headerFont_.reset(::CreateFontW(-14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Microsoft Sans Serif"));
    for (int id : {IDC_HEADER_QUENDO, IDC_HEADER_PLAYER})
        ::SendDlgItemMessageW(hwnd_, id, WM_SETFONT, reinterpret_cast<WPARAM>(headerFont_.get()), FALSE);

    RECT band{0, 0, 1, BandHeightUnits()};
    ::MapDialogRect(hwnd_, &band);
    bandHeight96_ = band.bottom;
    CenterOnOwnerOrScreen(hwnd_);
    return true;
}

void CFaultpostDlg::SendDialogReport() {
    ::ShowWindow(hwnd_, SW_HIDE);
    if (::IsDlgButtonChecked(hwnd_, IDC_RESTART) == BST_CHECKED) StartProgram(config_.programToStart);
    PackAndUpload(config_);
}

void CFaultpostDlg::Finish(int exitCode) {
    RemoveCrashFiles(config_);
    DestroyWindow();
    ::PostQuitMessage(exitCode);
}

void CFaultpostDlg::OnOK() {
    SendDialogReport();
    Finish(1);
}

void CFaultpostDlg::OnCancel() { Finish(0); }

void CFaultpostDlg::PaintHeaderBand() {
    win::PaintScope paint(hwnd_);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    client.bottom = bandHeight96_;
    ::FillRect(paint.dc(), &client, white_.get());
}

bool CFaultpostDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) {
    switch (msg) {
    case WM_PAINT:
        PaintHeaderBand();
        result = TRUE;
        return true;
    case WM_CTLCOLORSTATIC: {
        int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lp));
        if (id != IDC_HEADER_QUENDO && id != IDC_HEADER_PLAYER && id != IDC_CRASH_ICON) return false;
        ::SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
        result = reinterpret_cast<INT_PTR>(white_.get());
        return true;
    }
    default: return false;
    }
}
