// The search box at every display scale: what a move to a monitor of another
// scale (WM_DPICHANGED) does to the box, its buttons, its edit and the result
// rows; the strips scaled without their transparent green bleeding in; the
// pop-up and the box kept on a monitor.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "infra/win/handle.h"
#include "searchui/main_dlg.h"
#include "searchui/monitor_place.h"
#include "searchui/popup_geometry.h"
#include "searchui/result_store.h"
#include "searchui/row_layout.h"
#include "searchui/searchui_res.h"
#include "searchui/ui_state.h"
#include "shell/dpi.h"
#include "shell/skin.h"
#include "shell/skin_scale.h"
#include "tests/searchui/gdiplus_scope.h"
#include "tests/searchui/popup_fixture.h"
#include "tests/support/scratch.h"

namespace {

constexpr int kScales[] = {96, 120, 144, 192};

std::wstring Name(const RECT& r) {
    return L"(" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L")-(" + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom) + L")";
}

RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct Child {
    HWND hwnd;
    std::wstring cls;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    reinterpret_cast<std::vector<Child>*>(lp)->push_back(Child{hwnd, cls});
    return TRUE;
}

// A 24-bit bitmap file of w x h: a blue label with green (transparent)
// corners, as the skin's strips are drawn.
bool WriteStripFile(const std::wstring& path, int w, int h) {
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * h);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    for (int y = 0; y < h; ++y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < w; ++x) {
            const int ix = x % (w / 4);
            const bool corner = (ix < 2 || ix >= w / 4 - 2) && (y < 2 || y >= h - 2);
            const char bgr[3] = {corner ? '\x00' : '\xC0', corner ? '\xFF' : '\x50', corner ? '\x00' : '\x20'};
            row.replace(static_cast<size_t>(x) * 3, 3, bgr, 3);
        }
        bytes += row;
    }
    return WriteFileBytes(path, bytes);
}

// Size of one image of a strip file, as drawn at 96 dpi.
SIZE ImageSize96(HIMAGELIST list96) {
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(list96, &cx, &cy);
    return SIZE{cx, cy};
}

class BoxAtScales : public ::testing::Test {
protected:
    void SetUp() override {
        // The skin's sizes: category labels 46 x 22, caption buttons 17 x 17.
        for (int s = 0; s < static_cast<int>(SkinStrip::Count); ++s) {
            const bool category = s >= static_cast<int>(SkinStrip::Software) && s <= static_cast<int>(SkinStrip::Other);
            ASSERT_TRUE(WriteStripFile(skin_.file(SkinStripFile(static_cast<SkinStrip>(s))), category ? 184 : 68,
                                       category ? 22 : 17));
        }
        ASSERT_TRUE(WriteStripFile(skin_.file(L"quendo.bmp"), 64, 256));
        SetSkinFolderForTesting(skin_.path());
        LoadSkin();
        ASSERT_NE(nullptr, box_.Create(nullptr, CMainDlg::kTemplateId));
        ::GetWindowRect(box_.hwnd(), &rect96_);
    }
    void TearDown() override {
        box_.DestroyWindow();
        ReleaseSkin();
        SetSkinFolderForTesting(L"");
    }
    // What the system sends when the box lands on a monitor of that scale.
    void MoveToScale(int dpi) {
        RECT suggested{rect96_.left, rect96_.top, rect96_.left + ScaleTo(rect96_.right - rect96_.left, dpi),
                       rect96_.top + ScaleTo(rect96_.bottom - rect96_.top, dpi)};
        ::SendMessageW(box_.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    GdiplusScope gdiplus_;
    ScratchDataFolder data_;
    ScratchFolder skin_;
    CMainDlg box_;
    RECT rect96_{};
};

}  // namespace

// Every control at its scaled place and size, the images drawn at the
// scaled size, and no two controls on top of each other.
TEST_F(BoxAtScales, ControlsScaleAndNeverOverlap) {
    ASSERT_EQ(96, WindowDpi(box_.hwnd())) << "the test prefix runs at 96 dpi";
    for (int dpi : kScales) {
        SCOPED_TRACE("dpi " + std::to_string(dpi));
        MoveToScale(dpi);
        RECT client{};
        ::GetClientRect(box_.hwnd(), &client);
        EXPECT_EQ(ScaleTo(rect96_.right - rect96_.left, dpi), client.right);
        std::vector<Child> children;
        ::EnumChildWindows(box_.hwnd(), CollectChild, reinterpret_cast<LPARAM>(&children));
        int buttons = 0;
        for (const Child& c : children) {
            const RECT r = ChildRect(c.hwnd);
            if (c.cls == L"Edit") {
                EXPECT_EQ(Name(RECT{ScaleTo(30, dpi), ScaleTo(30, dpi), ScaleTo(630, dpi), ScaleTo(60, dpi)}), Name(r));
                continue;
            }
            if (c.cls != L"QuendoImageButton") continue;
            ++buttons;
            EXPECT_EQ(ScaleTo(4, dpi), r.top);
            // The 96-dpi image of this button's strip, scaled: drawn at that size.
            const int id = ::GetDlgCtrlID(c.hwnd);
            HIMAGELIST scaled = nullptr;
            for (int s = 0; s < static_cast<int>(SkinStrip::ToMain); ++s) {
                HIMAGELIST list = SkinImageList(static_cast<SkinStrip>(s), dpi);
                int cx = 0, cy = 0;
                ::ImageList_GetIconSize(list, &cx, &cy);
                const SIZE natural = ImageSize96(SkinImageList(static_cast<SkinStrip>(s)));
                if (cx == r.right - r.left && cy == r.bottom - r.top && cx == ScaleTo(natural.cx, dpi) &&
                    cy == ScaleTo(natural.cy, dpi))
                    scaled = list;
            }
            EXPECT_NE(nullptr, scaled) << "button " << id << " is not the scaled size of a strip image: "
                                       << r.right - r.left << "x" << r.bottom - r.top;
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, client.right);
        }
        EXPECT_EQ(10, buttons);
        for (size_t i = 0; i < children.size(); ++i) {
            for (size_t j = i + 1; j < children.size(); ++j) {
                const RECT a = ChildRect(children[i].hwnd), b = ChildRect(children[j].hwnd);
                RECT both{};
                EXPECT_FALSE(::IntersectRect(&both, &a, &b))
                    << "controls overlap: " << ::GetDlgCtrlID(children[i].hwnd) << " and "
                    << ::GetDlgCtrlID(children[j].hwnd);
            }
        }
    }
}

// The name and the path of a two-line row, and the single name, keep to
// their own bands of the row at every scale: each line's em square (the
// height its glyphs fill) ends before the next line or the row's end.
TEST(RowLayout, TextsAndIconKeepApartAtEveryScale) {
    for (int dpi : kScales) {
        SCOPED_TRACE("dpi " + std::to_string(dpi));
        const RowLayout r = RowLayoutFor(dpi);
        EXPECT_EQ(ScaleTo(40, dpi), r.height);
        EXPECT_LE(r.nameTop + r.namePixels, static_cast<float>(r.detailTop));
        EXPECT_LE(r.detailTop + r.detailPixels, static_cast<float>(r.height));
        EXPECT_LE(r.singlePixels, static_cast<float>(r.height));
        EXPECT_LE(r.notFoundTop + r.notFoundPixels, static_cast<float>(r.height));
        EXPECT_LE(r.iconTop + r.iconSide, r.height);
        EXPECT_LE(r.iconLeft + r.iconSide, r.textLeft);
        // The fonts grow with the rows: the proportions of 96 dpi are kept.
        EXPECT_NEAR(r.namePixels / static_cast<float>(r.height), 16.0f / 40.0f, 0.01f);
        EXPECT_NEAR(r.detailPixels / static_cast<float>(r.height), (40.0f / 3) / 40.0f, 0.01f);
    }
}

using ListAtScales = PopupFixture;

// The list's real rows take the scaled height once the pop-up is placed.
TEST_F(ListAtScales, RowsTakeTheScaledHeight) {
    for (int i = 0; i < 3; ++i) {
        std::wstring name = L"Report" + std::to_wstring(i) + L".txt";
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = name.data();
        ListView_InsertItem(popup_.list().hwnd(), &item);
        ResultStore::Instance().Add(i, name, L"C:\\docs\\" + name);
    }
    for (int dpi : {144, 96, 192, 120}) {
        SCOPED_TRACE("dpi " + std::to_string(dpi));
        popup_.SetDpi(dpi);
        popup_.Place(RECT{100, 100, 100 + ScaleTo(660, dpi), 100 + ScaleTo(70, dpi)}, 0);
        RECT row{};
        row.left = LVIR_BOUNDS;
        ::SendMessageW(popup_.list().hwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
        EXPECT_EQ(ScaleTo(40, dpi), row.bottom - row.top);
        RECT pop{};
        ::GetWindowRect(popup_.hwnd(), &pop);
        EXPECT_EQ(3 * ScaleTo(40, dpi), pop.bottom - pop.top);
    }
}

// A strip scaled for 144 dpi: one and a half times the size, its green still
// exactly green (transparent), the rest free of green from the filter.
TEST(SkinScale, StripKeepsItsCutOutWithoutGreenFringes) {
    GdiplusScope gdiplus;
    // Four 10x10 images: a blue square in the middle of green.
    std::vector<uint32_t> pixels(40 * 10, 0x0000FF00);
    for (int y = 2; y < 8; ++y)
        for (int x = 0; x < 40; ++x)
            if (x % 10 >= 2 && x % 10 < 8) pixels[static_cast<size_t>(y) * 40 + x] = 0x002050C0;
    win::unique_hbitmap strip(::CreateBitmap(40, 10, 1, 32, pixels.data()));
    win::unique_himagelist list(CreateScaledStripImageList(strip.get(), 144));
    ASSERT_TRUE(list);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list.get(), &cx, &cy);
    EXPECT_EQ(15, cx);
    EXPECT_EQ(15, cy);
    EXPECT_EQ(4, ImageList_GetImageCount(list.get()));
    // Drawn over red: the corners show red (cut out), the middle the blue,
    // and no pixel is greenish.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    win::unique_hbitmap target(::CreateCompatibleBitmap(screen, cx, cy));
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, target.get());
    win::unique_hbrush red(::CreateSolidBrush(RGB(255, 0, 0)));
    RECT all{0, 0, cx, cy};
    ::FillRect(dc, &all, red.get());
    ImageList_Draw(list.get(), 3, dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc, cx - 1, cy - 1));
    const COLORREF middle = ::GetPixel(dc, cx / 2, cy / 2);
    EXPECT_NEAR(0x20, GetRValue(middle), 8);
    EXPECT_NEAR(0x50, GetGValue(middle), 8);
    EXPECT_NEAR(0xC0, GetBValue(middle), 8);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const COLORREF p = ::GetPixel(dc, x, y);
            EXPECT_FALSE(GetGValue(p) > 0x80 && GetRValue(p) < 0x40) << "green at " << x << "," << y;
        }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

// The pop-up never leaves the work area of the box's monitor.
TEST(PopupRect, StaysOnTheMonitor) {
    const RECT work{0, 0, 1280, 1000};
    struct Case {
        const char* what;
        RECT box;
        int rows;
        RECT expected;
    } cases[] = {
        {"room below: under the box, 4 in", {100, 100, 760, 170}, 3, {104, 170, 760, 290}},
        {"nine rows at most", {100, 100, 760, 170}, 12, {104, 170, 760, 530}},
        {"no room below: above the box", {100, 800, 760, 870}, 9, {104, 440, 760, 800}},
        {"room on neither side: the larger, whole rows", {100, 280, 760, 700}, 9, {104, 700, 760, 980}},
        {"box past the right edge: pulled in", {900, 100, 1560, 170}, 2, {624, 170, 1280, 250}},
        {"box past the left edge: pulled in", {-300, 100, 360, 170}, 2, {0, 170, 656, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r = PopupRect(c.box, c.rows, 40, 4, work);
        EXPECT_EQ(Name(c.expected), Name(r));
    }
    // On a second monitor to the right, at 144 dpi (rows 60, inset 6).
    const RECT second{1280, 0, 2304, 768};
    const RECT r = PopupRect(RECT{1380, 600, 2370, 700}, 4, 60, 6, second);
    EXPECT_EQ(Name(RECT{1320, 360, 2304, 600}), Name(r));
}

// The box moved between monitors keeps its place relative to the work area,
// and a place off every monitor comes back inside one.
TEST(BoxPlace, SameRelativePlaceKeptInside) {
    const RECT first{0, 0, 1280, 1000};
    const RECT second{1280, 0, 2304, 738};
    struct Case {
        const char* what;
        RECT box;
        RECT from, to;
        POINT expected;
    } cases[] = {
        {"first to second", {300, 200, 960, 270}, first, second, {1580, 200}},
        {"second to first", {1580, 200, 2240, 270}, second, first, {300, 200}},
        {"too far right for the smaller one", {600, 700, 1260, 770}, first, second, {1644, 668}},
        {"off every monitor, back on the nearest", {5000, 3000, 5660, 3070}, first, first, {620, 930}},
        {"off to the upper left", {-2000, -900, -1340, -830}, first, first, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = BoxPlaceOn(c.box, c.from, c.to);
        EXPECT_EQ(c.expected.x, at.x);
        EXPECT_EQ(c.expected.y, at.y);
    }
}
