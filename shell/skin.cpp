#include "shell/skin.h"

#include <array>

#include "catalog/sysinfo/folders.h"
#include "infra/win/handle.h"

namespace {

constexpr std::array<const wchar_t*, static_cast<size_t>(SkinStrip::Count)> kStripFiles = {
    L"CaptionMinBtn.bmp",     L"CaptionCloseBtn.bmp",    L"CaptionBtnSetting.bmp", L"CaptionFeedbackBtn.bmp",
    L"CaptionBtnSoftware.bmp", L"CaptionBtnDocument.bmp", L"CaptionBtnPicture.bmp", L"CaptionBtnMoive.bmp",
    L"CaptionBtnMusic.bmp",   L"CaptionBtnOther.bmp",    L"ToolbarBtnTomain.bmp",  L"ToolbarBtnTotop.bmp",
    L"ToolbarBtnTobottom.bmp", L"ToolbarBtnTonext.bmp",  L"ToolbarBtnTopre.bmp"};

std::array<HIMAGELIST, static_cast<size_t>(SkinStrip::Count)> g_lists{};

int ScreenDpi(int index) {
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, index) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HIMAGELIST LoadStrip(const std::wstring& path) {
    win::unique_hbitmap bitmap(static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    if (bitmap) return CreateStripImageList(bitmap.get());
    // A missing strip gives an empty list: its buttons get no size.
    return ::ImageList_Create(1, 1, ILC_COLORDDB | ILC_MASK, 0, 4);
}

}  // namespace

std::wstring SkinFolder() { return ModuleFolderPath() + L"\\skin\\"; }

const wchar_t* SkinStripFile(SkinStrip strip) { return kStripFiles[static_cast<size_t>(strip)]; }

void LoadSkin() {
    const std::wstring folder = SkinFolder();
    for (size_t i = 0; i < g_lists.size(); ++i) {
        if (!g_lists[i]) g_lists[i] = LoadStrip(folder + kStripFiles[i]);
    }
}

void ReleaseSkin() {
    for (HIMAGELIST& list : g_lists) {
        if (list) ::ImageList_Destroy(list);
        list = nullptr;
    }
}

HIMAGELIST SkinImageList(SkinStrip strip) {
    size_t i = static_cast<size_t>(strip);
    return i < g_lists.size() ? g_lists[i] : nullptr;
}

HIMAGELIST CreateStripImageList(HBITMAP strip) {
    BITMAP info{};
    if (!strip || !::GetObjectW(strip, sizeof info, &info)) return nullptr;
    const int width = info.bmWidth / kStripImages;
    const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    if (width <= 0 || height <= 0) return nullptr;
    HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLORDDB | ILC_MASK, 0, 4);
    if (list) ::ImageList_AddMasked(list, strip, kSkinTransparent);
    return list;
}

HBRUSH LoadBackgroundBrush(const std::wstring& path) {
    win::unique_hbitmap bitmap(
        static_cast<HBITMAP>(::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    // The brush keeps its own copy of the pattern.
    return bitmap ? ::CreatePatternBrush(bitmap.get()) : nullptr;
}

int ScreenDpiX() {
    static const int dpi = ScreenDpi(LOGPIXELSX);
    return dpi;
}

int ScreenDpiY() {
    static const int dpi = ScreenDpi(LOGPIXELSY);
    return dpi;
}
