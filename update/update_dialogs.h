#pragma once
// The two questions of a pending update at start: 233 offers it, 234
// announces a forced one.

#include <windows.h>

// 1 "需要", 2 "以后再说" (also Escape and the close box).
INT_PTR RunUpdatePromptDialog(HWND owner);
// Always 1, however it is closed.
INT_PTR RunForceUpdateDialog(HWND owner);
