#pragma once
// One group of controls in the "更多设置" dialog: it fills its controls from
// the settings and saves each change at once, as the options dialog does.
// Each group keeps its control ids, its texts and its settings to itself.

#include <windows.h>

class CSettingsGroup {
public:
    virtual ~CSettingsGroup() = default;
    // Sets the group's controls from the settings file.
    virtual void Load(HWND dialog) = 0;
    // True when the command belongs to the group (it has then been saved).
    virtual bool OnCommand(HWND dialog, WORD id, WORD code) = 0;
};
