#pragma once
// The software catalogue: what the latest rebuild accepted from the
// shortcuts, every target ever accepted (by hash), and the running programs.
// Lock order: this catalogue's lock, then the rule store's, never the reverse.

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "catalog/software_hit.h"
#include "catalog/software_sources.h"

class CSoftwareRules;

class CSoftwareCatalog {
public:
    // Construct it during start-up, before the worker exists.
    static CSoftwareCatalog& Instance();

    // windowsFolder: folded, with a trailing backslash; empty turns the
    // Windows-folder rule off.
    CSoftwareCatalog(std::wstring windowsFolder, CSoftwareRules& rules);
    CSoftwareCatalog(const CSoftwareCatalog&) = delete;
    CSoftwareCatalog& operator=(const CSoftwareCatalog&) = delete;

    // Consumes the items from the front; replaces entries and folders.
    int Rebuild(std::deque<ShortcutItem>& items);
    // System tools and App Paths entries, then the accepted targets.
    int TakeEntries(std::vector<SoftwareEntry>& entries);
    int TakeFolders(std::vector<std::wstring>& folders);
    int RefreshProcesses();
    // A program that no shortcut gives but the system lists as installed
    // (an app of the Apps folder), by the path its searches return.
    int Catalogue(const std::wstring& path);
    // The path must be folded already.
    bool IsCatalogued(const std::wstring& path);
    bool IsRunning(const std::wstring& name);

private:
    bool KeepsWindowsTarget(const std::wstring& target) const;
    bool Accepts(const std::wstring& target, const std::wstring& stem, const std::wstring& displayName);

    std::set<int32_t> hashes_;
    std::vector<SoftwareEntry> entries_;
    const std::wstring windowsFolder_;
    std::vector<std::wstring> folders_;
    std::set<std::wstring> runningNames_;
    CSoftwareRules& rules_;
    std::mutex lock_;
};
