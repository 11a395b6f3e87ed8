#pragma once
// Entry points of the small dialogs, called by the search window and the tray.
// Each runs modally with the given owner and centres itself on it.

#include <windows.h>

void ShowOptionsDialog(HWND owner);
void ShowFeedbackDialog(HWND owner);
void ShowAboutDialog(HWND owner);
