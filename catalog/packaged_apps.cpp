/*
 * Keeps the Apps folder items that no shortcut already gives in one locked in-memory list, shared
 * by the refresh and the search. RefreshPackagedApps lists the folder, filters it through
 * AppsBeyondShortcuts, catalogues each result, swaps the list in and then adds a hidden database
 * row for each path lacking one. Queries read the same list under the same mutex, and take usage
 * counts from the high 32 bits of each path's stored priority.
 */
#include "catalog/packaged_apps.h"

#include <deque>
#include <set>
#include <utility>

#include "catalog/software_catalog.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/names/name_table.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/index_database.h"
#include "online/web_search.h"

namespace {

using Hold = std::lock_guard<std::mutex>;

// Ids run to a few dozen characters, names to a few words: anything far
// longer is broken and left out (ids) or cut (names) rather than stored.
constexpr size_t kLongestId = 1024;
constexpr size_t kLongestName = 260;

// Trims spaces and lowercases, so that " Calculator " and "calculator" compare equal.
std::wstring FoldedName(std::wstring name) {
    TrimSpaces(name);
    return LowerKeepWide(name);
}

struct ShortcutKeys {
    std::set<std::wstring> appIds;
    std::set<std::wstring> names;
};

// A shortcut without an id adds only its folded name; ids are lowercased so that an item's id
// matches letter case aside.
ShortcutKeys KeysOf(const std::vector<ShortcutItem>& shortcuts) {
    ShortcutKeys keys;
    for (const ShortcutItem& shortcut : shortcuts) {
        if (!shortcut.appId.empty()) keys.appIds.insert(LowerKeepWide(shortcut.appId));
        keys.names.insert(FoldedName(shortcut.displayName));
    }
    return keys;
}

// -1 when the database has no row of the path (or its names are still
// loading).
int64_t StoredPriority(const std::wstring& path) {
    CFileIndex& index = CFileIndex::Instance();
    NameTable* names = index.Names(index.Database(L"software"));
    int64_t priority = 0;
    // The row is looked up both by PathId of the path and by the lowercased path in UTF-8.
    if (!names || !names->StoredPriority(PathId(path), WideToUtf8(LowerKeepWide(path)), priority)) return -1;
    return priority;
}

int32_t UsageCount(const std::wstring& path) {
    int64_t priority = StoredPriority(path);
    // The usage count sits in the high 32 bits: a priority of (3 << 32) + 500 gives 3, and a
    // missing row gives 0.
    return priority < 0 ? 0 : static_cast<int32_t>(priority >> 32);
}

// Hidden rows: a search of the database by file name never meets them, and
// the apps are found by display name instead. A row already stored keeps its
// usage count.
void StoreRows(const std::vector<std::wstring>& paths) {
    CFileIndex& index = CFileIndex::Instance();
    sqlite3* db = index.Database(L"software");
    if (!db) return;
    std::deque<PendingEntry> pending;
    for (const std::wstring& path : paths) {
        // Only paths without a row are queued, so an existing row, and with it its count, is never
        // rewritten.
        if (StoredPriority(path) < 0) pending.push_back(PendingEntry{LowerKeepWide(path), kShortcutScore});
    }
    if (pending.empty()) return;
    std::vector<int> hidden(pending.size(), 1);
    InsertRecords(db, pending, &hidden, index.insertedCounter());
}

}  // namespace

std::vector<PackagedApp> AppsBeyondShortcuts(const std::vector<AppsFolderItem>& items,
                                             const std::vector<ShortcutItem>& shortcuts) {
    const ShortcutKeys keys = KeysOf(shortcuts);
    std::set<std::wstring> seen;
    std::vector<PackagedApp> apps;
    for (const AppsFolderItem& item : items) {
        // The name is cut to 260 characters before it is checked or stored.
        std::wstring name = item.name.substr(0, kLongestName);
        // An id is opened as one quoted item of the launcher's command line.
        if (item.appId.empty() || item.appId.size() > kLongestId || !IsQuotableItem(item.appId) ||
            FoldedName(name).empty())
            continue;
        if (!item.target.empty()) continue;
        const std::wstring id = LowerKeepWide(item.appId);
        // An id a shortcut carries, a name equal to a shortcut's once folded, or an id met earlier
        // in this list drops the item; seen only gains ids that passed the first two tests.
        if (keys.appIds.count(id) || keys.names.count(FoldedName(name)) || !seen.insert(id).second) continue;
        // The path is built from the id as given, not from the lowercased one.
        apps.push_back(PackagedApp{std::move(name), AppsFolderPath(item.appId), item.iconSource});
    }
    return apps;
}

CPackagedApps& CPackagedApps::Instance() {
    static CPackagedApps apps;
    return apps;
}

void CPackagedApps::Replace(std::vector<PackagedApp> apps) {
    Hold hold(lock_);
    apps_ = std::move(apps);
}

std::vector<std::wstring> CPackagedApps::Paths() const {
    Hold hold(lock_);
    std::vector<std::wstring> paths;
    for (const PackagedApp& app : apps_) paths.push_back(app.path);
    return paths;
}

void CPackagedApps::Match(const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                          std::vector<char>* literal) const {
    // The keyword is lowercased once; an empty one matches nothing.
    const std::wstring key = LowerKeepWide(keyword);
    if (key.empty()) return;
    PinyinKeyword pinyin;
    // Pinyin is prepared before the lock is taken, and only when the caller wants the literal
    // flags.
    const bool byReadings = literal && pinyin.Prepare(WideToUtf8(keyword));
    Hold hold(lock_);
    for (const PackagedApp& app : apps_) {
        const std::wstring name = LowerKeepWide(app.name);
        const size_t at = name.find(key);
        const bool holds = prefix ? at == 0 : at != std::wstring::npos;
        // A name that fails the text test still passes when pinyin was prepared and its readings
        // match; its flag is then 0.
        if (!holds && !(byReadings && pinyin.Matches(WideToUtf8(name), prefix))) continue;
        paths.push_back(app.path);
        if (literal) literal->push_back(holds ? 1 : 0);
    }
}

bool CPackagedApps::Find(const std::wstring& path, PackagedApp& app) const {
    Hold hold(lock_);
    for (const PackagedApp& known : apps_) {
        if (known.path == path) {
            app = known;
            return true;
        }
    }
    return false;
}

int RefreshPackagedApps(IAppsFolder& folder, const std::vector<ShortcutItem>& shortcuts) {
    std::vector<AppsFolderItem> items;
    if (folder.List(items) != 0) return -1;
    std::vector<PackagedApp> apps = AppsBeyondShortcuts(items, shortcuts);
    CSoftwareCatalog& catalog = CSoftwareCatalog::Instance();
    for (const PackagedApp& app : apps) catalog.Catalogue(app.path);
    CPackagedApps& known = CPackagedApps::Instance();
    known.Replace(std::move(apps));
    // Rows are stored after the swap and from the new list, so every listed app ends up with a
    // row.
    StoreRows(known.Paths());
    return 0;
}

int LookupPackagedApps(const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                       std::vector<int32_t>& usageCounts, std::vector<char>* literal) {
    // Counts are added only for the paths this call appends, so paths and usageCounts stay paired
    // when they came in paired.
    const size_t first = paths.size();
    CPackagedApps::Instance().Match(keyword, prefix, paths, literal);
    for (size_t i = first; i < paths.size(); ++i) usageCounts.push_back(UsageCount(paths[i]));
    return 0;
}

int ListPackagedApps(std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts) {
    // Paths returns a copy, so moving each path out leaves the stored list untouched.
    for (std::wstring& path : CPackagedApps::Instance().Paths()) {
        usageCounts.push_back(UsageCount(path));
        paths.push_back(std::move(path));
    }
    return 0;
}

std::wstring PackagedAppName(const std::wstring& path) {
    PackagedApp app;
    if (!IsAppsFolderPath(path) || !CPackagedApps::Instance().Find(path, app)) return {};
    return app.name;
}

HICON PackagedAppIcon(const std::wstring& path) {
    if (!IsAppsFolderPath(path)) return nullptr;
    PackagedApp app;
    const bool known = CPackagedApps::Instance().Find(path, app);
    // An unknown app, or one without an icon source, asks the shell for the icon of its path
    // itself.
    return AppsFolderIcon(known && !app.iconSource.empty() ? app.iconSource : path);
}
