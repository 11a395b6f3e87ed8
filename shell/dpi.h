#pragma once
// Display scale: the pixels per inch of the monitor a window or a point is
// on. Windows 8.1 and later answer per monitor; Windows 7 and 8 have one
// resolution for the whole screen, which is what they answer here.

#include <windows.h>

int WindowDpi(HWND window);
int MonitorDpi(HMONITOR monitor);
// A length given in 96-dpi pixels, at `dpi`.
inline int ScaleTo(int length96, int dpi) { return ::MulDiv(length96, dpi, 96); }
// A font size in points as pixels at `dpi`.
inline float PointsToPixels(float points, int dpi) { return points * static_cast<float>(dpi) / 72.0f; }
// The small icon size (tray, lists) at `dpi`.
int SmallIconSize(int dpi);

// Screen pixels per inch, read once: the resolution of the whole screen,
// which every 96-dpi length of a window without a monitor of its own is
// scaled with.
int ScreenDpiX();
int ScreenDpiY();
inline int ScaleX(int length96) { return ::MulDiv(length96, ScreenDpiX(), 96); }
inline int ScaleY(int length96) { return ::MulDiv(length96, ScreenDpiY(), 96); }
