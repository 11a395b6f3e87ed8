#pragma once
// The skin: the background bitmap, the fifteen button image strips and the
// icons in the "skin" folder beside the program.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "shell/dpi.h"
#include "shell/skin_scale.h"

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


void LoadSkin();
void ReleaseSkin();

// Program folder + "\skin\".
std::wstring SkinFolder();
// Tests read a skin of their own (with a trailing backslash; empty: the
// program's again).
void SetSkinFolderForTesting(const std::wstring& folder);
const wchar_t* SkinStripFile(SkinStrip strip);
// An empty image list when the strip file was missing; null before LoadSkin.
HIMAGELIST SkinImageList(SkinStrip strip);
// The strip's images for `dpi`: the 96-dpi list itself, or one scaled once
// for that resolution and kept until ReleaseSkin (window thread only).
HIMAGELIST SkinImageList(SkinStrip strip, int dpi);

// Four equal images side by side, pure green transparent. The caller owns it.
HIMAGELIST CreateStripImageList(HBITMAP strip);
// Null when the file cannot be read. The caller owns it. At another `dpi`
// than 96 the pattern is scaled to it.
HBRUSH LoadBackgroundBrush(const std::wstring& path, int dpi = 96);
