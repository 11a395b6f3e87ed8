#pragma once
// The skin's images at a display scale other than 96 dpi: scaled once with
// GDI+'s high-quality bicubic filter and kept. The strips' transparent green
// takes no part in the filtering (it would fringe every edge): it becomes
// transparency first and a clean cut-out again after. Needs GDI+ running.

#include <windows.h>
#include <commctrl.h>

// Strip images: 0 unused, 1 pressed/checked overlay, 2 hover, 3 normal.
constexpr int kStripImages = 4;
constexpr COLORREF kSkinTransparent = RGB(0, 255, 0);

// Four images side by side, each scaled from 96 dpi to `dpi`; null when the
// strip cannot be read. The caller owns it.
HIMAGELIST CreateScaledStripImageList(HBITMAP strip, int dpi);
// An opaque bitmap scaled from 96 dpi to `dpi`, edges as if tiled (the
// background is a pattern). The caller owns it; null on failure.
HBITMAP CreateScaledBitmap(HBITMAP bitmap, int dpi);
