#pragma once
// Shared look of the small dialogs.

#include <windows.h>

// Static texts drawn transparently in black on the given background.
INT_PTR PaintStaticTransparent(HDC dc, HBRUSH background);
// Centres a dialog on its owner (or parent); without one it stays put.
void CenterOnParent(HWND dialog);
