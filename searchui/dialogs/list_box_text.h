#pragma once
// The texts of a dialog's list box: filled from a list, the selected one read.

#include <windows.h>

#include <string>
#include <vector>

// Replaces the items; the box scrolls as wide as its longest text.
void FillListBox(HWND box, const std::vector<std::wstring>& texts);
// The selected item's text, or an empty text when none is selected.
std::wstring SelectedListBoxText(HWND dialog, int id);
