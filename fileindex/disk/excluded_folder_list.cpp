/*
 * Reads and edits the "exclude_folders" setting. Entries are compared by their normalized form but
 * stored as trimmed text, and every successful write is reported and wakes the worker.
 */
#include "fileindex/disk/excluded_folder_list.h"

#include <algorithm>

#include "fileindex/disk/change_monitor.h"
#include "fileindex/disk/excluded_folders.h"
#include "report/exclusion_records.h"
#include "shell/settings.h"

namespace {

constexpr wchar_t kKey[] = L"exclude_folders";

// Matches by normalized form, so "D:/Temp" finds a stored "d:\temp\".
std::vector<std::wstring>::iterator Find(std::vector<std::wstring>& entries, const std::wstring& normalized) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const std::wstring& e) { return ExcludedFolders::Normalized(e) == normalized; });
}

int Write(const std::vector<std::wstring>& entries, const wchar_t* action, const std::wstring& entry) {
    // On a failed write nothing is reported and the worker is not woken.
    if (WriteSettingString(kKey, ExcludedFolders::Join(entries)) != 0) return -1;
    ReportExcludedFoldersChanged(action, entry);
    WakeWorker();
    return 0;
}

}  // namespace

std::vector<std::wstring> ReadExcludedFolderEntries() { return ExcludedFolders::Split(ReadSettingString(kKey, L"")); }

int AddExcludedFolder(const std::wstring& entry) {
    std::vector<std::wstring> entries = ReadExcludedFolderEntries();
    std::wstring normalized = ExcludedFolders::Normalized(entry);
    // A "|" would split the entry in two when the setting is read back.
    if (normalized.empty() || entry.find(L'|') != std::wstring::npos) return -1;
    if (Find(entries, normalized) != entries.end()) return 1;
    // With no "|" and a non-blank form, Split yields exactly this entry, trimmed of spaces and
    // tabs.
    std::wstring trimmed = ExcludedFolders::Split(entry).front();
    entries.push_back(trimmed);
    return Write(entries, L"Add", trimmed);
}

int RemoveExcludedFolder(const std::wstring& entry) {
    std::vector<std::wstring> entries = ReadExcludedFolderEntries();
    auto it = Find(entries, ExcludedFolders::Normalized(entry));
    if (it == entries.end()) return 1;
    // The stored spelling, not the argument, is what gets reported.
    std::wstring removed = *it;
    entries.erase(it);
    return Write(entries, L"Remove", removed);
}
