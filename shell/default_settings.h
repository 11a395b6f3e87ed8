#pragma once
// The values "quendo.ini" holds before the user changes anything.

// Writes the first-start value of every key the user has not set yet.
void ApplyDefaultSettings();
// "恢复默认" in the options dialog: writes the keys only.
void ResetSettingsToDefaults();
