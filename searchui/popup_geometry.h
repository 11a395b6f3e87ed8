#pragma once
// Where the result pop-up hangs: under the box, `inset` pixels in from its
// left, one line per row and at most nine lines, always inside the work area
// of the box's monitor: above the box when there is no room below, and cut
// to the rows that fit when there is room on neither side.

#include <windows.h>

RECT PopupRect(const RECT& box, int rows, int rowHeight, int inset, const RECT& work);
