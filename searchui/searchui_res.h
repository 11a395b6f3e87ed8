#pragma once
// Resource ids of the search window.

#define IDD_MAINDLG 209
#define IDC_SEARCH_EDIT 1001
