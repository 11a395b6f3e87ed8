#pragma once
// The skin: the background bitmap, the fifteen button image strips and the
// icons in the "skin" folder beside the program, and the screen resolution
// every 96-dpi length is scaled with.

#include <windows.h>
#include <commctrl.h>

#include <string>

enum class SkinStrip {
    CaptionMin,
    CaptionClose,
    CaptionSetting,
    CaptionFeedback,
    Software,
    Document,
    Picture,
    Movie,
    Music,
    Other,
    ToMain,
    ToTop,
    ToBottom,
    ToNext,
    ToPrev,
    Count
};

// Strip images: 0 unused, 1 pressed/checked overlay, 2 hover, 3 normal.
constexpr int kStripImages = 4;
constexpr COLORREF kSkinTransparent = RGB(0, 255, 0);

void LoadSkin();
void ReleaseSkin();

// Program folder + "\skin\".
std::wstring SkinFolder();
const wchar_t* SkinStripFile(SkinStrip strip);
// An empty image list when the strip file was missing; null before LoadSkin.
HIMAGELIST SkinImageList(SkinStrip strip);

// Four equal images side by side, pure green transparent. The caller owns it.
HIMAGELIST CreateStripImageList(HBITMAP strip);
// Null when the file cannot be read. The caller owns it.
HBRUSH LoadBackgroundBrush(const std::wstring& path);

// Screen pixels per inch, read once.
int ScreenDpiX();
int ScreenDpiY();
inline int ScaleX(int length96) { return ::MulDiv(length96, ScreenDpiX(), 96); }
inline int ScaleY(int length96) { return ::MulDiv(length96, ScreenDpiY(), 96); }
