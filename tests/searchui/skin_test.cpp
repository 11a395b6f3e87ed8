/*
 * Checks the skin helpers: image lists cut from a bitmap strip, image buttons built on them,
 * loaders that give null for missing files, icon-to-GDI+ conversion with its alpha, and the x
 * position of the tray menu. Bitmaps and icons are made in memory and held by the win:: handle
 * owners. A GdiplusScope is opened wherever a GDI+ bitmap is produced.
 */
#include "shell/skin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "infra/win/handle.h"
#include "shell/image_button.h"
#include "shell/skin_icons.h"
#include "shell/tray_icon.h"
#include "tests/searchui/gdiplus_scope.h"
#include "tests/support/scratch.h"

namespace {

// Builds a 32-bit bitmap with every pixel the same colour; CreateBitmap copies the pixels, so the
// vector can go at return.
HBITMAP MakeBitmap(int w, int h, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
    return ::CreateBitmap(w, h, 1, 32, pixels.data());
}

TEST(Skin, StripOfHundredByTwentyGivesFourImages) {
    win::unique_hbitmap strip(MakeBitmap(100, 20, 0x00336699));
    // The 100 by 20 strip gives four images, each a quarter of its width (25) and its full height
    // (20); a null strip gives null.
    win::unique_himagelist list(CreateStripImageList(strip.get()));
    ASSERT_TRUE(list);
    EXPECT_EQ(4, ImageList_GetImageCount(list.get()));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list.get(), &cx, &cy);
    EXPECT_EQ(25, cx);
    EXPECT_EQ(20, cy);
    EXPECT_EQ(nullptr, CreateStripImageList(nullptr));
}

TEST(Skin, MissingFilesGiveNothing) {
    EXPECT_EQ(nullptr, LoadBackgroundBrush(L"C:\\no\\such\\quendo.bmp"));
    EXPECT_EQ(nullptr, AssociatedIcon(L""));
    EXPECT_EQ(nullptr, LoadIconFile(L"C:\\no\\such\\search.ico"));
}

class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = ::CreateWindowExW(0, L"STATIC", L"button parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, parent_);
        strip_.reset(MakeBitmap(100, 20, 0x00336699));
        list_.reset(CreateStripImageList(strip_.get()));
    }
    void TearDown() override { ::DestroyWindow(parent_); }

    HWND parent_ = nullptr;
    win::unique_hbitmap strip_;
    win::unique_himagelist list_;
};

TEST_F(ImageButtonTest, SizeIsOneImage) {
    CImageButton button;
    // The button is sized to one image of the list, 25 by 20.
    ASSERT_NE(nullptr, button.Create(parent_, list_.get(), 32772));
    RECT r{};
    ::GetWindowRect(button.hwnd(), &r);
    EXPECT_EQ(25, r.right - r.left);
    EXPECT_EQ(20, r.bottom - r.top);
}

TEST_F(ImageButtonTest, PressTellsTheParentAtOnce) {
    CImageButton button;
    ASSERT_NE(nullptr, button.Create(parent_, list_.get(), 32771));
    ::SendMessageW(button.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    // After the button-down, pressed() is already false. WM_COMMAND with the id and handle, then
    // kPressedMessage with the handle, wait in the parent's queue, so both were posted.
    EXPECT_FALSE(button.pressed());

    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, parent_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(32771, LOWORD(msg.wParam));
    EXPECT_EQ(reinterpret_cast<LPARAM>(button.hwnd()), msg.lParam);
    ASSERT_TRUE(::PeekMessageW(&msg, parent_, CImageButton::kPressedMessage, CImageButton::kPressedMessage, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<WPARAM>(button.hwnd()), msg.wParam);
}

TEST_F(ImageButtonTest, HoverAndLeave) {
    CImageButton button;
    ASSERT_NE(nullptr, button.Create(parent_, list_.get(), 32770));
    ::SendMessageW(button.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(button.hover());
    ::SendMessageW(button.hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(button.hover());
}

// An icon with a transparent, a half-transparent and an opaque red pixel.
HICON MakeAlphaIcon() {
    const int size = 16;
    BITMAPV5HEADER bh{};
    bh.bV5Size = sizeof bh;
    bh.bV5Width = size;
    // A negative height makes the bitmap top-down, so px[row * size + column] counts from the
    // top-left.
    bh.bV5Height = -size;
    bh.bV5Planes = 1;
    bh.bV5BitCount = 32;
    bh.bV5Compression = BI_BITFIELDS;
    bh.bV5RedMask = 0x00FF0000;
    bh.bV5GreenMask = 0x0000FF00;
    bh.bV5BlueMask = 0x000000FF;
    bh.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    win::unique_hbitmap colour(::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bh), DIB_RGB_COLORS, &bits,
                                                  nullptr, 0));
    ::ReleaseDC(nullptr, screen);
    auto* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < size * size; ++i) px[i] = 0x00000000;
    // With these masks each value is alpha, red, green, blue from the high byte down: (1,1) is
    // opaque red, (2,2) is half-transparent blue, and every other pixel is fully transparent.
    px[1 * size + 1] = 0xFFFF0000;
    px[2 * size + 2] = 0x80000080;  // half-transparent blue (icons keep straight alpha)
    win::unique_hbitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));
    // The colour bitmap carries the alpha; CreateIconIndirect copies both bitmaps, so the handles
    // can be freed when the function returns.
    ICONINFO info{TRUE, 0, 0, mask.get(), colour.get()};
    return ::CreateIconIndirect(&info);
}

TEST(IconToBitmap, KeepsTransparency) {
    GdiplusScope gdiplus;
    win::unique_hicon icon(MakeAlphaIcon());
    ASSERT_TRUE(icon);
    auto bitmap = IconToBitmap(icon.get());
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(16u, bitmap->GetWidth());
    Gdiplus::Color c;
    bitmap->GetPixel(0, 0, &c);
    EXPECT_EQ(0, c.GetA());
    bitmap->GetPixel(1, 1, &c);
    EXPECT_EQ(255, c.GetA());
    EXPECT_EQ(255, c.GetR());
    EXPECT_EQ(0, c.GetB());
    bitmap->GetPixel(2, 2, &c);
    // Half alpha may come back off by a rounding step or two, hence the tolerances on alpha and
    // blue.
    EXPECT_NEAR(128, c.GetA(), 2);
    EXPECT_NEAR(128, c.GetB(), 3);
    EXPECT_EQ(nullptr, IconToBitmap(nullptr));
}

TEST(TrayMenuX, ClampedOntoTheNearestMonitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    // A point on the primary monitor keeps its x, while points far to the left and right are
    // clamped to the work area's left and right edges.
    EXPECT_EQ(info.rcMonitor.left + 10, TrayMenuX(POINT{info.rcMonitor.left + 10, info.rcMonitor.top + 10}));
    EXPECT_EQ(info.rcWork.left, TrayMenuX(POINT{-30000, info.rcMonitor.top + 10}));
    EXPECT_EQ(info.rcWork.right, TrayMenuX(POINT{30000, info.rcMonitor.top + 10}));
}

TEST(AssociatedIcon, TextFileHasAnIcon) {
    GdiplusScope gdiplus;
    ScratchFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.file(L"note.txt"), "x"));
    win::unique_hicon icon(AssociatedIcon(folder.file(L"note.txt")));
    // The shell's icon for a .txt file must also convert to a GDI+ bitmap.
    ASSERT_TRUE(icon);
    EXPECT_NE(nullptr, IconToBitmap(icon.get()));
}

}  // namespace
