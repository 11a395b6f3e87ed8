#pragma once
// Entry points of the small dialogs, called by the search window and the tray.

#include <windows.h>

void ShowOptionsDialog(HWND owner);
void ShowFeedbackDialog(HWND owner);
void ShowAboutDialog(HWND owner);
