#pragma once
// Resource ids of the updater's two dialogs.

#define IDD_UPDATE_PROMPT 233
#define IDD_UPDATE_FORCE 234
#define IDC_UPDATE_TEXT 1040
