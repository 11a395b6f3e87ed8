/*
 * Loads the skin's button strips into image lists, one per SkinStrip. The 96-dpi lists in g_lists
 * are filled by LoadSkin, and lists for other scales are built on first request per dpi in
 * g_scaledLists. ReleaseSkin destroys both sets. LoadBackgroundBrush turns a background bitmap
 * into a brush, scaled to the dpi.
 */
#include "shell/skin.h"

#include <array>
#include <map>

#include "catalog/sysinfo/folders.h"
#include "infra/win/handle.h"

namespace {

// The entries are indexed by a SkinStrip's value, so their order must follow the enumeration.
constexpr std::array<const wchar_t*, static_cast<size_t>(SkinStrip::Count)> kStripFiles = {
    L"CaptionMinBtn.bmp",     L"CaptionCloseBtn.bmp",    L"CaptionBtnSetting.bmp", L"CaptionFeedbackBtn.bmp",
    L"CaptionBtnSoftware.bmp", L"CaptionBtnDocument.bmp", L"CaptionBtnPicture.bmp", L"CaptionBtnMoive.bmp",
    L"CaptionBtnMusic.bmp",   L"CaptionBtnOther.bmp",    L"ToolbarBtnTomain.bmp",  L"ToolbarBtnTotop.bmp",
    L"ToolbarBtnTobottom.bmp", L"ToolbarBtnTonext.bmp",  L"ToolbarBtnTopre.bmp"};

using StripLists = std::array<HIMAGELIST, static_cast<size_t>(SkinStrip::Count)>;
StripLists g_lists{};
std::map<int, StripLists> g_scaledLists;

HBITMAP LoadBitmapFile(const std::wstring& path) {
    return static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}


// When scaling fails, the strip is still used at its own size.
HIMAGELIST LoadStrip(const std::wstring& path, int dpi) {
    win::unique_hbitmap bitmap(LoadBitmapFile(path));
    if (bitmap && dpi != 96) {
        if (HIMAGELIST scaled = CreateScaledStripImageList(bitmap.get(), dpi)) return scaled;
    }
    if (bitmap) return CreateStripImageList(bitmap.get());
    // A missing strip gives an empty list: its buttons get no size.
    return ::ImageList_Create(1, 1, ILC_COLORDDB | ILC_MASK, 0, 4);
}

std::wstring& SkinFolderOverride() {
    static std::wstring folder;
    return folder;
}

}  // namespace

std::wstring SkinFolder() {
    const std::wstring& override = SkinFolderOverride();
    return override.empty() ? ModuleFolderPath() + L"\\skin\\" : override;
}

void SetSkinFolderForTesting(const std::wstring& folder) { SkinFolderOverride() = folder; }

const wchar_t* SkinStripFile(SkinStrip strip) { return kStripFiles[static_cast<size_t>(strip)]; }

void LoadSkin() {
    const std::wstring folder = SkinFolder();
    for (size_t i = 0; i < g_lists.size(); ++i) {
        // Only empty slots are loaded, so a second LoadSkin keeps the lists it already made.
        if (!g_lists[i]) g_lists[i] = LoadStrip(folder + kStripFiles[i], 96);
    }
}

void ReleaseSkin() {
    auto release = [](StripLists& lists) {
        for (HIMAGELIST& list : lists) {
            // Slots are nulled so that a later LoadSkin reloads them and a second release destroys
            // nothing twice.
            if (list) ::ImageList_Destroy(list);
            list = nullptr;
        }
    };
    release(g_lists);
    for (auto& [dpi, lists] : g_scaledLists) release(lists);
    g_scaledLists.clear();
}

HIMAGELIST SkinImageList(SkinStrip strip) {
    size_t i = static_cast<size_t>(strip);
    return i < g_lists.size() ? g_lists[i] : nullptr;
}

HIMAGELIST SkinImageList(SkinStrip strip, int dpi) {
    const size_t i = static_cast<size_t>(strip);
    // The base list answers for 96 dpi, and also when the base strip was never loaded, so no
    // scaled list exists without a base.
    if (i >= g_lists.size() || !g_lists[i] || dpi == 96) return SkinImageList(strip);
    // On the first use of a dpi, the map creates its array of null lists.
    HIMAGELIST& list = g_scaledLists[dpi][i];
    if (!list) list = LoadStrip(SkinFolder() + kStripFiles[i], dpi);
    return list;
}

HIMAGELIST CreateStripImageList(HBITMAP strip) {
    BITMAP info{};
    if (!strip || !::GetObjectW(strip, sizeof info, &info)) return nullptr;
    // The strip holds kStripImages images side by side, so for example a strip 120 pixels wide of
    // 4 images gives 30-pixel images.
    const int width = info.bmWidth / kStripImages;
    // A negative height marks a top-down bitmap, so its absolute value is the height.
    const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    if (width <= 0 || height <= 0) return nullptr;
    HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLORDDB | ILC_MASK, 0, 4);
    // Pixels of kSkinTransparent become the mask.
    if (list) ::ImageList_AddMasked(list, strip, kSkinTransparent);
    return list;
}

HBRUSH LoadBackgroundBrush(const std::wstring& path, int dpi) {
    win::unique_hbitmap bitmap(
        static_cast<HBITMAP>(::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    // The scaled bitmap replaces the loaded one only when scaling succeeded, or else the unscaled
    // pattern is used.
    if (bitmap && dpi != 96) {
        win::unique_hbitmap scaled(CreateScaledBitmap(bitmap.get(), dpi));
        if (scaled) bitmap = std::move(scaled);
    }
    // The brush keeps its own copy of the pattern.
    return bitmap ? ::CreatePatternBrush(bitmap.get()) : nullptr;
}
