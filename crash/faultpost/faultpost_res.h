#pragma once
// Resource ids of faultpost.

#define IDI_FAULTPOST 128
#define IDD_FAULTPOST 129
#define IDC_DESCRIPTION 1000
#define IDC_RESTART 1002
#define IDC_HEADER_QUENDO 1005
#define IDC_HEADER_PLAYER 1006
#define IDC_CRASH_ICON 1009
