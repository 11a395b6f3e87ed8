#pragma once
// The Chinese-input group of the "更多设置" dialog: the 双拼 scheme
// ("shuangpin_scheme") and the 模糊音 pairs ("fuzzy_pinyin").

#include <string>

#include "searchui/dialogs/settings_group.h"

class CInputSettingsGroup : public CSettingsGroup {
public:
    explicit CInputSettingsGroup(HWND searchWindow) : searchWindow_(searchWindow) {}
    void Load(HWND dialog) override;
    bool OnCommand(HWND dialog, WORD id, WORD code) override;

private:
    void SaveScheme(HWND dialog);
    void SavePairs(HWND dialog, WORD id);
    void RefreshSearch();

    HWND searchWindow_;
};

// The value of "fuzzy_pinyin" with `pair` switched on or off, the pairs
// kept in their order of the dialog.
std::wstring WithFuzzyPair(const std::wstring& pairs, const std::wstring& pair, bool on);
