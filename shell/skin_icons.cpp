/*
 * Turns a Windows icon into a GDI+ ARGB bitmap by drawing it twice through one memory DC, once
 * over opaque black and once over opaque white, and then deriving each pixel's alpha and colour
 * from how the two results differ. PaintIconOn makes each top-down 32-bit canvas, and IconToBitmap
 * combines them pixel by pixel with RecoverPixel. AssociatedIcon and LoadIconFile supply icons
 * from the shell or from an icon file.
 */
#include "shell/skin_icons.h"

#include <shellapi.h>

#include <cstdint>
#include <vector>

#include "infra/win/gdi_guards.h"
#include "infra/win/handle.h"

namespace {

// The DIB section owns the memory that pixels points into, so pixels stays valid only while bitmap
// is held.
struct IconCanvas {
    win::unique_hbitmap bitmap;
    uint32_t* pixels = nullptr;
};

// A top-down 32-bit canvas filled with one colour, the icon drawn over it.
bool PaintIconOn(HDC dc, HICON icon, int w, int h, uint32_t fill, IconCanvas& canvas) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the rows top-down, so index y * w + x here matches the row order
    // IconToBitmap walks.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    canvas.bitmap.reset(::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas.bitmap || !bits) return false;
    canvas.pixels = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) canvas.pixels[i] = fill;
    // The canvas is selected only for this scope; GdiFlush makes the batched drawing reach the
    // pixel memory before the caller reads it directly.
    win::SelectScope select(dc, canvas.bitmap.get());
    ::DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    return true;
}

uint8_t Channel(uint32_t pixel, int shift) { return static_cast<uint8_t>((pixel >> shift) & 0xFF); }

// From the same icon drawn over black and over white: where the backgrounds
// show through, the two differ by exactly the transparency.
uint32_t RecoverPixel(uint32_t overBlack, uint32_t overWhite) {
    // Only the green channel measures the difference: over black 64 and over white 191 gives 255 -
    // 127 = 128, so about half opaque. Equal values give 255, and 0 against 255 gives 0, a fully
    // transparent pixel.
    int alpha = 255 - (Channel(overWhite, 8) - Channel(overBlack, 8));
    if (alpha <= 0) return 0;
    if (alpha > 255) alpha = 255;
    uint32_t out = static_cast<uint32_t>(alpha) << 24;
    for (int shift : {0, 8, 16}) {
        // Over black the channel is colour times alpha / 255, so this undoes the
        // premultiplication: 64 * 255 / 128 = 127; rounding can overshoot, hence the clamp.
        int c = Channel(overBlack, shift) * 255 / alpha;
        out |= static_cast<uint32_t>(c > 255 ? 255 : c) << shift;
    }
    return out;
}

}  // namespace

HICON AssociatedIcon(const std::wstring& path) {
    if (path.empty()) return nullptr;
    wchar_t buffer[MAX_PATH] = {};
    // The path is copied into a writable buffer because the call takes a non-const string; longer
    // paths are cut at MAX_PATH.
    lstrcpynW(buffer, path.c_str(), MAX_PATH);
    WORD index = 0;
    if (HICON icon = ::ExtractAssociatedIconW(nullptr, buffer, &index)) return icon;
    // Some shells answer only through their file-information call.
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON)) return info.hIcon;
    return nullptr;
}

HICON LoadIconFile(const std::wstring& path) {
    return static_cast<HICON>(::LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

std::unique_ptr<Gdiplus::Bitmap> IconToBitmap(HICON icon) {
    if (!icon) return nullptr;
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return nullptr;
    // GetIconInfo hands back bitmaps the caller must delete; the guards delete them on every
    // return below.
    win::unique_hbitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    if (!::GetObjectW(color ? color.get() : mask.get(), sizeof bm, &bm)) return nullptr;
    const int w = bm.bmWidth;
    // A monochrome icon has no colour bitmap, and its mask holds two masks stacked, so the icon is
    // half the mask's height.
    const int h = color ? bm.bmHeight : bm.bmHeight / 2;
    if (w <= 0 || h <= 0) return nullptr;

    win::WindowDC screen(nullptr);
    HDC dc = ::CreateCompatibleDC(screen.dc());
    if (!dc) return nullptr;
    IconCanvas black, white;
    // The white canvas is painted only if the black one succeeded; the DC is deleted before the
    // check so no path leaks it.
    bool painted = PaintIconOn(dc, icon, w, h, 0xFF000000u, black) && PaintIconOn(dc, icon, w, h, 0xFFFFFFFFu, white);
    ::DeleteDC(dc);
    if (!painted) return nullptr;

    auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Rows are located through Stride rather than w * 4, since GDI+ may pad rows or give a
        // negative stride.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<intptr_t>(y) * data.Stride);
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            row[x] = RecoverPixel(black.pixels[i], white.pixels[i]);
        }
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}
