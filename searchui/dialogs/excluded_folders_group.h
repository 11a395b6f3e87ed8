#pragma once
// The group of the "更多设置" dialog that edits the folders left out of the
// index ("exclude_folders"): added with the system's folder picker, removed
// from the list; the list itself writes, records and wakes the worker.

#include <string>

#include "searchui/dialogs/settings_group.h"

class CExcludedFoldersGroup : public CSettingsGroup {
public:
    void Load(HWND dialog) override;
    bool OnCommand(HWND dialog, WORD id, WORD code) override;

private:
    void Add(HWND dialog);
    void Remove(HWND dialog);
};

// The folder the user picks under `owner`, or an empty text when none.
std::wstring PickFolder(HWND owner);
