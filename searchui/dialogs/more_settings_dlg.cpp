/*
 * Hosts the "更多设置" dialog as a list of CSettingsGroup objects. The constructor creates the input,
 * excluded-folders and hidden-entries groups in that order. OnInitDialog has each group load its
 * controls. OnCommand offers each command to the groups in turn until one claims it. The search
 * window goes to the two groups that ask for a new search.
 */
#include "searchui/dialogs/more_settings_dlg.h"

#include "searchui/dialogs/dialog_colors.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/excluded_folders_group.h"
#include "searchui/dialogs/hidden_entries_group.h"
#include "searchui/dialogs/input_settings_group.h"

CMoreSettingsDlg::CMoreSettingsDlg(HWND searchWindow) {
    groups_.push_back(std::make_unique<CInputSettingsGroup>(searchWindow));
    groups_.push_back(std::make_unique<CExcludedFoldersGroup>());
    groups_.push_back(std::make_unique<CHiddenEntriesGroup>(searchWindow));
}

bool CMoreSettingsDlg::OnInitDialog() {
    CenterOnParent(hwnd_);
    for (const auto& group : groups_) group->Load(hwnd_);
    return true;
}

bool CMoreSettingsDlg::OnCommand(WORD id, WORD code, HWND control) {
    // Close is handled before the groups, so no group can claim it.
    if (id == IDC_MORE_CLOSE && code == BN_CLICKED) {
        ::EndDialog(hwnd_, IDC_MORE_CLOSE);
        return true;
    }
    for (const auto& group : groups_) {
        if (group->OnCommand(hwnd_, id, code)) return true;
    }
    // Commands that no group claims go to the base dialog.
    return win::CDialogBase::OnCommand(id, code, control);
}

bool CMoreSettingsDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, INT_PTR& result) {
    if (msg != WM_CTLCOLORSTATIC) return false;
    result = PaintStaticTransparent(reinterpret_cast<HDC>(wp), ::GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

void ShowMoreSettingsDialog(HWND owner, HWND searchWindow) {
    // The dialog and its groups live on the stack, so they are destroyed when the modal loop
    // returns.
    CMoreSettingsDlg dlg(searchWindow);
    dlg.DoModal(owner, IDD_MORE_SETTINGS);
}
