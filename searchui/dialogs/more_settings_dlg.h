#pragma once
// The "更多设置" dialog, opened from the options dialog: settings that most
// users leave alone, in groups of their own (see CSettingsGroup).

#include <memory>
#include <vector>

#include "infra/win/window.h"
#include "searchui/dialogs/settings_group.h"

class CMoreSettingsDlg : public win::CDialogBase {
public:
    // The search window, told when a change alters what its text finds.
    explicit CMoreSettingsDlg(HWND searchWindow);

protected:
    bool OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnCancel() override { ::EndDialog(hwnd_, IDCANCEL); }
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    std::vector<std::unique_ptr<CSettingsGroup>> groups_;
};

// Runs the dialog modally; the search window is told of changes.
void ShowMoreSettingsDialog(HWND owner, HWND searchWindow);
