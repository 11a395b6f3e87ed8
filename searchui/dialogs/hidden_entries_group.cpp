// Restoring hidden entries and clearing the learned picks from the dialog,
// each with its usage record.

#include "searchui/dialogs/hidden_entries_group.h"

#include "fileindex/hidden_entries.h"
#include "fileindex/keyword_picks.h"
#include "report/entry_records.h"
#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/list_box_text.h"
#include "searchui/ui_state.h"

// The restore button starts disabled because the refilled list has no selection. A selection
// change enables it again.
void CHiddenEntriesGroup::Load(HWND dialog) {
    FillListBox(::GetDlgItem(dialog, IDC_MORE_HIDDEN), HiddenEntries::Instance().List());
    ::EnableWindow(::GetDlgItem(dialog, IDC_MORE_RESTORE), FALSE);
}

bool CHiddenEntriesGroup::OnCommand(HWND dialog, WORD id, WORD code) {
    // The group claims every notification of the list, not only LBN_SELCHANGE, so none of them
    // reach the other groups or the base dialog.
    if (id == IDC_MORE_HIDDEN) {
        if (code == LBN_SELCHANGE)
            ::EnableWindow(::GetDlgItem(dialog, IDC_MORE_RESTORE), SelectedListBoxText(dialog, id).empty() ? FALSE : TRUE);
        return true;
    }
    if (id != IDC_MORE_RESTORE && id != IDC_MORE_CLEAR_PICKS) return false;
    // The group claims other notifications of its two buttons but does nothing with them.
    if (code != BN_CLICKED) return true;
    if (id == IDC_MORE_RESTORE) Restore(dialog);
    else ClearPicks();
    return true;
}

void CHiddenEntriesGroup::Restore(HWND dialog) {
    const std::wstring path = SelectedListBoxText(dialog, IDC_MORE_HIDDEN);
    // Nothing is recorded or refreshed when no item is selected or when HiddenEntries::Restore
    // returns nonzero.
    if (path.empty() || HiddenEntries::Instance().Restore(path) != 0) return;
    CurrentDialogServices().sendRecord(RestoreEntryRecord(path));
    // Reloading drops the restored path from the list and disables the button again. Only after
    // that is the search window asked to search again.
    Load(dialog);
    SearchAgain();
}

void CHiddenEntriesGroup::ClearPicks() {
    CurrentDialogServices().sendRecord(ClearPicksRecord(KeywordPicks::Instance().ClearAll()));
    SearchAgain();
}

void CHiddenEntriesGroup::SearchAgain() {
    // When no search window was given, nothing is posted.
    if (searchWindow_) ::PostMessageW(searchWindow_, kMsgSearchAgain, 0, 0);
}
