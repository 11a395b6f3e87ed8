/*
 * Keeps the lock-guarded software catalogue singleton. Rebuild folds the shortcut items and
 * filters them through the rule store, then stores the accepted entries and their folders and
 * teaches the rules a description and a relation for each. The target-hash set is never cleared:
 * IsCatalogued answers for every target accepted since start-up and for every path passed to
 * Catalogue. Running names come from a process snapshot taken by RefreshProcesses.
 */
#include "catalog/software_catalog.h"

#include "catalog/path_parts.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"

namespace {

using Hold = std::lock_guard<std::mutex>;

// The trailing backslash keeps "c:\windows\" from matching inside "c:\windowsapps\...". An empty
// result stays empty, which switches the Windows-folder rule off.
std::wstring FoldedWindowsFolder() {
    std::wstring folder = WindowsFolderPath();
    if (folder.empty()) return folder;
    return LowerKeepWide(folder + L"\\");
}

}  // namespace

CSoftwareCatalog& CSoftwareCatalog::Instance() {
    // The Windows folder is read once, on the first call.
    static CSoftwareCatalog catalog(FoldedWindowsFolder(), CSoftwareRules::Instance());
    return catalog;
}

CSoftwareCatalog::CSoftwareCatalog(std::wstring windowsFolder, CSoftwareRules& rules)
    : windowsFolder_(std::move(windowsFolder)), rules_(rules) {}

// Below the Windows folder only programs directly in system32 are kept:
// c:\windows\notepad.exe and c:\windows\system32\wbem\wmic.exe are dropped.
bool CSoftwareCatalog::KeepsWindowsTarget(const std::wstring& target) const {
    if (windowsFolder_.empty()) return true;
    size_t windows = target.find(windowsFolder_);
    if (windows == std::wstring::npos) return true;
    const std::wstring system32 = L"system32\\";
    size_t found = target.find(system32, windows + windowsFolder_.size());
    if (found == std::wstring::npos) return false;
    // For "c:\windows\system32\calc.exe", system32 is found at 11 and no backslash follows
    // "system32\", so the target is kept. For "...\system32\wbem\wmic.exe" a backslash follows, so
    // it is dropped.
    return target.find(L'\\', found + system32.size()) == std::wstring::npos;
}

bool CSoftwareCatalog::Accepts(const std::wstring& target, const std::wstring& stem, const std::wstring& displayName) {
    // Checks run in order: excluded path, then no-use words in the stem or display name, then the
    // Windows-folder rule.
    if (rules_.IsExcludedPath(target)) return false;
    if (rules_.IsNoUse(stem) || rules_.IsNoUse(displayName)) return false;
    return KeepsWindowsTarget(target);
}

int CSoftwareCatalog::Rebuild(std::deque<ShortcutItem>& items) {
    // Accepts, AddDescription and AddRelation each take the rule store's lock while this lock is
    // held.
    Hold hold(lock_);
    entries_.clear();
    folders_.clear();
    while (!items.empty()) {
        ShortcutItem item = std::move(items.front());
        items.pop_front();
        const std::wstring target = LowerKeepWide(item.target);
        const std::wstring displayName = LowerKeepWide(item.displayName);
        // The stem comes from the folded target, so the description and relation keys below are
        // lower-case too.
        const std::wstring stem = PathStem(target);
        if (!Accepts(target, stem, displayName)) continue;
        hashes_.insert(ElfHashWide(target));
        entries_.push_back(SoftwareEntry{target, kShortcutScore});
        // Once the description maps the stem to the display name and the relation maps the display
        // name to the stem, typing the display name expands to the program's stem.
        rules_.AddDescription(stem, displayName);
        rules_.AddRelation(displayName, stem);
        // There is one folder per accepted entry, and repeats are kept.
        folders_.push_back(PathFolder(target));
    }
    return 0;
}

int CSoftwareCatalog::TakeEntries(std::vector<SoftwareEntry>& entries) {
    Hold hold(lock_);
    // The caller's vector is appended to, not replaced: system tools first, then copies of the
    // accepted entries.
    CollectSystemTools(entries);
    entries.insert(entries.end(), entries_.begin(), entries_.end());
    return 0;
}

int CSoftwareCatalog::TakeFolders(std::vector<std::wstring>& folders) {
    Hold hold(lock_);
    folders.insert(folders.end(), folders_.begin(), folders_.end());
    return 0;
}

int CSoftwareCatalog::RefreshProcesses() {
    Hold hold(lock_);
    SnapshotProcesses(runningNames_);
    return 0;
}

int CSoftwareCatalog::Catalogue(const std::wstring& path) {
    Hold hold(lock_);
    hashes_.insert(ElfHashWide(path));
    return 0;
}

bool CSoftwareCatalog::IsCatalogued(const std::wstring& path) {
    Hold hold(lock_);
    // Only hashes are compared, so a path whose hash equals that of a catalogued path also counts.
    return hashes_.count(ElfHashWide(path)) != 0;
}

bool CSoftwareCatalog::IsRunning(const std::wstring& name) {
    Hold hold(lock_);
    return runningNames_.count(name) != 0;
}
