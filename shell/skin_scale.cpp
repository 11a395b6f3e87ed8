/*
 * Scales the skin's 96-dpi bitmaps to another dpi with GDI+. Strip pixels are read as top-down
 * 32-bit values, the green key becomes transparent and every other pixel opaque, and each of the
 * strip's images is resampled on its own. CutOut then turns the filtered alpha back into a hard
 * green key, CreateBitmapOf writes a 24-bit DIB, and an image list masked on green is built from
 * it. The background path makes every pixel opaque and resamples the bitmap as a single piece.
 */
#include "shell/skin_scale.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/dpi.h"

namespace {

// Compared against the low 24 bits only, with the top byte masked off first.
constexpr uint32_t kGreen = 0x0000FF00;  // RGB(0, 255, 0) as a 32-bit pixel
constexpr uint32_t kOpaque = 0xFF000000;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;  // top-down rows, 0xAARRGGBB
};

bool ReadPixels(HBITMAP bitmap, Pixels& out) {
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info)) return false;
    out.width = info.bmWidth;
    // Heights are negative for top-down bitmaps; the read below asks for top-down rows either way.
    out.height = std::abs(info.bmHeight);
    if (out.width <= 0 || out.height <= 0) return false;
    out.data.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = out.width;
    bi.bmiHeader.biHeight = -out.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    // Success only when every row was copied.
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(out.height), out.data.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return rows == out.height;
}

// A 24-bit bitmap of `pixels`, whose alpha is ignored.
HBITMAP CreateBitmapOf(const Pixels& pixels) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = pixels.width;
    bi.bmiHeader.biHeight = -pixels.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    // 24-bit DIB rows are padded to a multiple of four bytes: width 5 needs 15 bytes, so the
    // stride is 16.
    const size_t stride = (static_cast<size_t>(pixels.width) * 3 + 3) & ~size_t{3};
    auto* row = static_cast<uint8_t*>(bits);
    for (int y = 0; y < pixels.height; ++y, row += stride) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.data[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)];
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return bitmap;
}

// Draws `source` (premultiplied) scaled into `width` x `height` in pieces:
// `pieces` equal parts side by side, each filtered on its own so no part
// bleeds into its neighbour.
bool Resample(const Pixels& source, int pieces, int pieceWidth, int height, Pixels& out) {
    // The GDI+ bitmap wraps source.data in place, so source must outlive from; PARGB fits because
    // every transparent pixel is zero and every other one opaque.
    Gdiplus::Bitmap from(source.width, source.height, source.width * 4, PixelFormat32bppPARGB,
                         reinterpret_cast<BYTE*>(const_cast<uint32_t*>(source.data.data())));
    Gdiplus::Bitmap to(pieceWidth * pieces, height, PixelFormat32bppPARGB);
    if (from.GetLastStatus() != Gdiplus::Ok || to.GetLastStatus() != Gdiplus::Ok) return false;
    {
        Gdiplus::Graphics g(&to);
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        // SourceCopy stores the filtered result itself rather than blending it over the cleared
        // target.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
        Gdiplus::ImageAttributes edges;
        // Mirrored tiling gives the bicubic filter real pixels beyond each border instead of
        // transparency, so the edges do not fade.
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        // Integer division: a 97-pixel strip gives pieces of 24, and its last column is never
        // drawn.
        const int sourcePiece = source.width / pieces;
        for (int i = 0; i < pieces; ++i) {
            g.DrawImage(&from, Gdiplus::Rect(i * pieceWidth, 0, pieceWidth, height), i * sourcePiece, 0, sourcePiece,
                        source.height, Gdiplus::UnitPixel, &edges);
        }
    }
    Gdiplus::Rect all(0, 0, pieceWidth * pieces, height);
    Gdiplus::BitmapData data{};
    if (to.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return false;
    out.width = all.Width;
    out.height = height;
    out.data.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
        std::copy(row, row + out.width, out.data.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    to.UnlockBits(&data);
    return true;
}

// Half covered or more: the colour it would have on its own; less: green.
// A kept pixel that came out pure green is nudged off it.
uint32_t CutOut(uint32_t premultiplied) {
    // Pixels less than half covered become the key; the rest are un-premultiplied with rounding,
    // for example 100 at alpha 200 gives (25500 + 100) / 200 = 128.
    const uint32_t a = premultiplied >> 24;
    if (a < 128) return kGreen;
    auto channel = [&](int shift) {
        const uint32_t c = (premultiplied >> shift) & 0xFF;
        return std::min<uint32_t>(255, (c * 255 + a / 2) / a) << shift;
    };
    const uint32_t colour = channel(16) | channel(8) | channel(0);
    // Left as pure green, the pixel would be masked out by ImageList_AddMasked like the key.
    return colour == kGreen ? 0x0000FE00 : colour;
}

}  // namespace

HIMAGELIST CreateScaledStripImageList(HBITMAP strip, int dpi) {
    Pixels source;
    if (!ReadPixels(strip, source) || source.width < kStripImages) return nullptr;
    // The key becomes all-zero, a premultiplied transparent pixel, so it adds nothing to
    // neighbouring samples.
    for (uint32_t& p : source.data) p = (p & 0x00FFFFFF) == kGreen ? 0 : (p | kOpaque);
    // Each of the four images keeps its own width, scaled to dpi, and the scaled strip is four of
    // them wide.
    const int width = ScaleTo(source.width / kStripImages, dpi);
    const int height = ScaleTo(source.height, dpi);
    if (width <= 0 || height <= 0) return nullptr;
    Pixels scaled;
    if (!Resample(source, kStripImages, width, height, scaled)) return nullptr;
    for (uint32_t& p : scaled.data) p = CutOut(p);
    HBITMAP bitmap = CreateBitmapOf(scaled);
    if (!bitmap) return nullptr;
    // ImageList_AddMasked cuts the strip into width-wide images and masks out the green; the list
    // keeps its own copy, so the bitmap is deleted either way.
    HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLORDDB | ILC_MASK, 0, 4);
    if (list) ::ImageList_AddMasked(list, bitmap, kSkinTransparent);
    ::DeleteObject(bitmap);
    return list;
}

HBITMAP CreateScaledBitmap(HBITMAP bitmap, int dpi) {
    Pixels source;
    if (!ReadPixels(bitmap, source)) return nullptr;
    // The background has no key: every pixel is forced opaque and filtered as one piece.
    for (uint32_t& p : source.data) p |= kOpaque;
    Pixels scaled;
    if (!Resample(source, 1, ScaleTo(source.width, dpi), ScaleTo(source.height, dpi), scaled)) return nullptr;
    return CreateBitmapOf(scaled);
}
