#pragma once
// Icons for GDI+ drawing: the shell's icon of a path, and an icon turned into
// a GDI+ bitmap that keeps its transparency.

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>

// The shell's icon of a file, a folder or a program; null for an empty path or
// when the shell has none. The caller owns it.
HICON AssociatedIcon(const std::wstring& path);
// Null for a null icon or when GDI+ is not running.
std::unique_ptr<Gdiplus::Bitmap> IconToBitmap(HICON icon);
// An icon file at its natural size; null when it cannot be read.
HICON LoadIconFile(const std::wstring& path);
