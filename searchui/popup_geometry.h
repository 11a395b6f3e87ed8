#pragma once
// Where the result pop-up hangs: under the box, 4 pixels in from its left,
// one 40-pixel line per row and at most nine lines.

#include <windows.h>

RECT PopupRect(const RECT& box, int rows);
