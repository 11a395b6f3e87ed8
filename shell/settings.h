#pragma once
// The settings file "quendo.ini" in the data folder, section "participation".
// Every write replaces the file whole at once; a read answers from memory while the
// file is unchanged since the same key was last read, so an edit by hand is
// seen by the next read.

#include <string>

std::wstring SettingsFile();

int ReadSettingInt(const wchar_t* key, int defaultValue);
// At most 8191 characters; longer values are cut.
std::wstring ReadSettingString(const wchar_t* key, const wchar_t* defaultValue);
// 0, or -1 when the file could not be written (the file is then as it was).
int WriteSettingInt(const wchar_t* key, int value);
int WriteSettingString(const wchar_t* key, const std::wstring& value);

// "pinyin_search": typed Latin letters also find Chinese names by their
// readings while the key holds 1. Absent means on.
bool PinyinSearchOn();
// "fuzzy_search": keywords also match the initials of Latin words and, when
// nothing else matched, names one slip of a finger away, while the key holds
// 1. Absent means on. Words in any order do not depend on it.
bool FuzzySearchOn();
