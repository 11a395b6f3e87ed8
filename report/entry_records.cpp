// Composing the records of hidden, restored and forgotten entries.

#include "report/entry_records.h"

#include "catalog/sysinfo/text.h"

// Each value is converted to UTF-8 and joined as it is, in the order SearchType, Description,
// File.
std::string HideEntryRecord(const std::wstring& category, const std::wstring& name, const std::wstring& path) {
    return "Type=HideEntry&SearchType=" + WideToUtf8(category) + "&Description=" + WideToUtf8(name) +
           "&File=" + WideToUtf8(path);
}

// Only the path is carried, so the entry is identified by its file.
std::string RestoreEntryRecord(const std::wstring& path) { return "Type=RestoreEntry&File=" + WideToUtf8(path); }

// Same field layout as HideEntryRecord; only the Type differs.
std::string ForgetUsageRecord(const std::wstring& category, const std::wstring& name, const std::wstring& path) {
    return "Type=ForgetUsage&SearchType=" + WideToUtf8(category) + "&Description=" + WideToUtf8(name) +
           "&File=" + WideToUtf8(path);
}

// The count is written in decimal: 3 gives "Type=ClearPicks&Count=3".
std::string ClearPicksRecord(size_t count) { return "Type=ClearPicks&Count=" + std::to_string(count); }
