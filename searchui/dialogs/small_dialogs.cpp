#include "searchui/dialogs/small_dialogs.h"

void ShowOptionsDialog(HWND) {}
void ShowFeedbackDialog(HWND) {}
void ShowAboutDialog(HWND) {}
