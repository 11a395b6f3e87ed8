// Adding and removing the folders left out of the index from the dialog.

#include "searchui/dialogs/excluded_folders_group.h"

#include <shlobj.h>

#include "fileindex/disk/excluded_folder_list.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/list_box_text.h"

// Refills the list from the stored entries; Remove stays disabled until a selection change picks a
// non-empty entry.
void CExcludedFoldersGroup::Load(HWND dialog) {
    FillListBox(::GetDlgItem(dialog, IDC_MORE_EXCLUDED), ReadExcludedFolderEntries());
    ::EnableWindow(::GetDlgItem(dialog, IDC_MORE_EXCLUDE_REMOVE), FALSE);
}

// Claims every notification of its three controls but acts only on selection changes and clicks;
// any other id returns false.
bool CExcludedFoldersGroup::OnCommand(HWND dialog, WORD id, WORD code) {
    if (id == IDC_MORE_EXCLUDED) {
        if (code == LBN_SELCHANGE)
            ::EnableWindow(::GetDlgItem(dialog, IDC_MORE_EXCLUDE_REMOVE), SelectedListBoxText(dialog, id).empty() ? FALSE : TRUE);
        return true;
    }
    if (id != IDC_MORE_EXCLUDE_ADD && id != IDC_MORE_EXCLUDE_REMOVE) return false;
    if (code != BN_CLICKED) return true;
    if (id == IDC_MORE_EXCLUDE_ADD) Add(dialog);
    else Remove(dialog);
    return true;
}

void CExcludedFoldersGroup::Add(HWND dialog) {
    const std::wstring folder = PickFolder(dialog);
    // On a cancelled pick or a non-zero result from the store, the list is left as it was.
    if (folder.empty() || AddExcludedFolder(folder) != 0) return;
    Load(dialog);
}

void CExcludedFoldersGroup::Remove(HWND dialog) {
    const std::wstring entry = SelectedListBoxText(dialog, IDC_MORE_EXCLUDED);
    if (entry.empty() || RemoveExcludedFolder(entry) != 0) return;
    Load(dialog);
}

// The older picker: Windows 7 has it, and it needs no COM apartment.
std::wstring PickFolder(HWND owner) {
    // The display-name buffer is reused for the full path; the result is empty when the dialog is
    // cancelled or the pick has no file-system path.
    wchar_t path[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = path;
    info.lpszTitle = L"选择不参与搜索的文件夹";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE picked = ::SHBrowseForFolderW(&info);
    if (!picked) return {};
    const bool named = ::SHGetPathFromIDListW(picked, path) != FALSE;
    ::CoTaskMemFree(picked);
    return named ? std::wstring(path) : std::wstring();
}
