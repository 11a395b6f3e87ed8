#pragma once
// Resource ids of the small dialogs: options, feedback, thank-you, about.

#define IDD_ABOUT 232
#define IDD_OPTIONS 253
#define IDD_FEEDBACK 255
#define IDD_THANKS 258
#define IDD_MORE_SETTINGS 262

// Options
#define IDC_OPT_TOPMOST 1030
#define IDC_OPT_AUTORUN 1031
#define IDC_OPT_AUTOHIDE 1032
#define IDC_OPT_HIDDENFILES 1033
#define IDC_OPT_HISTORY 1034
#define IDC_OPT_PINYIN 1035
#define IDC_OPT_FUZZY 1036
#define IDC_OPT_BAIDU 1042
#define IDC_OPT_GOOGLE 1043
#define IDC_OPT_DEFAULTS 1046
#define IDC_OPT_CLOSE 1047
#define IDC_OPT_MORE 1048

// More settings: the dialog's own from 1100, each group a range of its own.
#define IDC_MORE_CLOSE 1100
// The Chinese-input group: 1101-1139.
#define IDC_MORE_SCHEME 1101
#define IDC_MORE_FUZZY_FIRST 1110  // the eleven 模糊音 pairs, 1110-1120
#define IDC_MORE_EXCLUDED 1130
#define IDC_MORE_EXCLUDE_ADD 1131
#define IDC_MORE_EXCLUDE_REMOVE 1132
#define IDC_MORE_HIDDEN 1140
#define IDC_MORE_RESTORE 1141
#define IDC_MORE_CLEAR_PICKS 1142

// Feedback
#define IDC_FB_OPINION 1050
#define IDC_FB_SUBMIT 1051
#define IDC_FB_QUIT 1052
#define IDC_FB_CONTACT_TYPE 1057
#define IDC_FB_CONTACT 1058

// Thank-you
#define IDC_TY_THANKS 1060
#define IDC_TY_LINK 1061
#define IDC_TY_REPLY 1062
#define IDC_TY_VISIT 1063

// About
#define IDC_AB_HOME 1006
#define IDC_AB_TIPS 1028
#define IDC_AB_FORUM 1029
#define IDC_AB_GROUP 1030
#define IDC_AB_LINE 1036
#define IDC_AB_VERSION 1037
#define IDC_AB_SYSTEM 1038
