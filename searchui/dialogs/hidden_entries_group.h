#pragma once
// The group of the "更多设置" dialog for what the search learned and was
// told: the entries hidden with "不再显示" (restored one by one) and
// "清除学习记录" (every learned pick of every category).

#include "searchui/dialogs/settings_group.h"

class CHiddenEntriesGroup : public CSettingsGroup {
public:
    // The search window searches its text again after a change.
    explicit CHiddenEntriesGroup(HWND searchWindow) : searchWindow_(searchWindow) {}
    void Load(HWND dialog) override;
    bool OnCommand(HWND dialog, WORD id, WORD code) override;

private:
    void Restore(HWND dialog);
    void ClearPicks();
    void SearchAgain();

    HWND searchWindow_;
};
