#pragma once
// Resource ids of the search window.

#define IDI_PROGRAM 2
#define IDD_MAINDLG 209
#define IDR_TRAYMENU 215
#define IDR_LISTMENU 256
#define IDD_RESULTPOPUP 260

#define ID_TRAY_EXIT 32778
#define ID_TRAY_HELP 32784
#define ID_TRAY_ABOUT 32789
#define ID_LIST_OPENFOLDER 32810
#define ID_LIST_DELETE 32814
