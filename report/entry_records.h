#pragma once
// Bodies of the usage records of what the user asks of single entries and
// of the learned picks (UTF-8, sent with the "%s\n" format like the others).

#include <string>

// "不再显示" on a row: "Type=HideEntry&SearchType=..&Description=..&File=..".
std::string HideEntryRecord(const std::wstring& category, const std::wstring& name, const std::wstring& path);
// An entry shown again from the settings: "Type=RestoreEntry&File=..".
std::string RestoreEntryRecord(const std::wstring& path);
// "清除使用记录" on a row: "Type=ForgetUsage&SearchType=..&Description=..&File=..".
std::string ForgetUsageRecord(const std::wstring& category, const std::wstring& name, const std::wstring& path);
// Every learned pick cleared ("清除学习记录"): how many there were.
std::string ClearPicksRecord(size_t count);
