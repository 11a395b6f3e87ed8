/*
 * Entry points that build each small dialog on the stack and run it modally over the owner.
 */
#include "searchui/dialogs/small_dialogs.h"

#include "searchui/dialogs/about_dlg.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/feedback_dlg.h"
#include "searchui/dialogs/options_dlg.h"

void ShowOptionsDialog(HWND owner) {
    // The owner also serves as the search window that COptionsDlg tells about top-most and history
    // changes.
    COptionsDlg dlg(owner);
    dlg.DoModal(owner, IDD_OPTIONS);
}

void ShowFeedbackDialog(HWND owner) {
    CFeedbackDlg dlg;
    dlg.DoModal(owner, IDD_FEEDBACK);
}

void ShowAboutDialog(HWND owner) {
    CAboutDlg dlg;
    dlg.DoModal(owner, IDD_ABOUT);
}
