/*
 * Keeps the process-wide index's per-category SQLite connections, the name tables loaded from
 * them, and the bookkeeping for damaged files, all guarded by one mutex. OpenDatabases builds new
 * maps without holding the lock and swaps them in under it. CloseDatabases swaps them out and
 * closes the connections outside the lock. Statements report damage through the listener installed
 * in Instance; NoteDamaged records the damage, RemakeDamaged later remakes those files and reloads
 * their names, and TakeRescanRequest hands back the categories that were made anew. FolderBonus
 * reads the recent and hot folder lists under the same lock.
 */
#include "fileindex/file_index.h"

#include <windows.h>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/database_repair.h"
#include "fileindex/store/sql_statement.h"
#include "infra/diag_log.h"

namespace {

// A search waits for its slowest piece: beyond a few helpers, the pieces
// are too small to gain more than the threads cost the rest of the system.
constexpr unsigned kMostSearchHelpers = 3;

// An empty folder stays empty, so a failed lookup gives no prefix at all rather than a lone
// backslash. Otherwise the folder is folded and given one trailing backslash, so "C:\Windows"
// becomes "c:\windows\".
std::wstring FoldedFolder(std::wstring folder) {
    if (folder.empty()) return folder;
    LowerKeepWideInPlace(folder);
    if (folder.back() != L'\\') folder.push_back(L'\\');
    return folder;
}

}  // namespace

CFileIndex& CFileIndex::Instance() {
    static CFileIndex index;
    // The statements tell the index of a damaged file without knowing it.
    static const bool listening = (SetDamageListener([](sqlite3* db, int rc) { index.NoteDamaged(db, rc); }), true);
    (void)listening;
    return index;
}

CFileIndex::CFileIndex()
    : windowsFolder_(FoldedFolder(WindowsFolderPath())),
      systemFolder_(FoldedFolder(SystemFolderPath())),
      screens_(std::make_unique<RowScreens>(RowScreens::HelpersForThisMachine(kMostSearchHelpers))) {}

CFileIndex::~CFileIndex() { CloseDatabases(); }

void CFileIndex::OpenDatabases(NameLoading loading) {
    // Closing first keeps a second open from leaking the previous connections. Until the swap
    // below, Database and Names return null.
    CloseDatabases();
    std::map<std::wstring, sqlite3*> databases, windowDatabases;
    std::map<sqlite3*, std::unique_ptr<NameTable>> names;
    for (const wchar_t* category : kFileCategories) {
        bool tablesComplete = false;
        sqlite3* db = OpenCategoryDatabase(category, &tablesComplete);
        if (AnswersDamaged(db)) {
            // The braces set only the answer, so kept is false and Remake makes the damaged copy.
            Remake(category, db, {sqlite3_errmsg(db)});
        } else if (db && !tablesComplete) {
            Remake(category, db, {"a table is missing"});
        }
        // A category whose file failed to open still gets an entry, holding null, and no name
        // table.
        databases[category] = db;
        // The window connection is opened only after any remake above, so it opens the remade
        // file.
        windowDatabases[category] = OpenCategoryConnection(category);
        if (db) {
            names[db] = std::make_unique<NameTable>();
            names[db]->ShareReadingsWith(screens_.get());
        }
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        databases_.swap(databases);
        windowDatabases_.swap(windowDatabases);
        names_.swap(names);
    }
    // With Later, the tables stay empty until LoadNames runs.
    if (loading == NameLoading::Now) LoadNames();
}

void CFileIndex::LoadNames() {
    for (const wchar_t* category : kFileCategories) {
        sqlite3* db = Database(category);
        NameTable* table = Names(db);
        // This skips a category whose file did not open and so has no table.
        if (!table) continue;
        table->Load(db);
        DiagLog(L"file index|names of " + std::wstring(category) + L" loaded: " + std::to_wstring(table->rows()) +
                L" rows");
    }
}

void CFileIndex::CloseDatabases() {
    std::map<std::wstring, sqlite3*> databases, windowDatabases;
    std::map<sqlite3*, std::unique_ptr<NameTable>> names;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // After the swap, other threads get null from Database, WindowDatabase and Names. The name
        // tables are destroyed when the local map goes, which is after the closes below.
        databases.swap(databases_);
        windowDatabases.swap(windowDatabases_);
        names.swap(names_);
    }
    for (auto& [name, db] : windowDatabases) sqlite3_close(db);
    for (auto& [name, db] : databases) sqlite3_close(db);
}

void CFileIndex::NoteDamaged(sqlite3* db, int rc) {
    bool noted = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Both the worker's and the window's connections to a file report under the same category.
        for (const auto* map : {&databases_, &windowDatabases_}) {
            for (const auto& [category, connection] : *map) {
                // A category that has been given up is skipped, so damage met during its pause
                // wakes nothing. emplace keeps the first answer, and noted becomes true only when
                // a new entry is inserted.
                if (connection == db && !givenUp_.count(category))
                    noted = damaged_.emplace(category, sqlite3_errstr(rc)).second || noted;
            }
        }
    }
    if (noted) WakeWorker();  // the worker remakes the file between passes
}

// A category given up is tried again only once its pause is over: every
// pass would otherwise meet the same damage.
void CFileIndex::RemakeDamaged() {
    std::map<std::wstring, Repair> due;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Freshly damaged files start with tried 0 and kept false.
        for (auto& [category, answer] : damaged_) due[category].answer = std::move(answer);
        damaged_.clear();
        const uint32_t now = ::GetTickCount();
        for (const auto& [category, repair] : givenUp_) {
            // The subtraction is unsigned, so it survives the tick count wrapping. For example,
            // tried 0xFFFFFF00 and now 0x100 give 0x200, which is 512 ms elapsed.
            if (now - repair.tried >= repairPauseMs_) due[category] = repair;
        }
    }
    for (const auto& [category, repair] : due) {
        sqlite3* db = Database(category);
        Remake(category, db, repair);
        // The names are reloaded whether or not the remake succeeded. A category with no table is
        // skipped.
        if (NameTable* names = Names(db)) names->Load(db);
    }
}

bool CFileIndex::AwaitsRepair(const std::wstring& category) const {
    std::lock_guard<std::mutex> hold(lock_);
    return givenUp_.count(category) != 0;
}

std::vector<std::wstring> CFileIndex::TakeRescanRequest() {
    std::lock_guard<std::mutex> hold(lock_);
    // The set makes each category appear once, and clearing it makes every request taken once.
    std::vector<std::wstring> categories(rescan_.begin(), rescan_.end());
    rescan_.clear();
    return categories;
}

// One record says what happened; the file's rows come back with the scan
// that the remade database asks for. The damaged copy is made once: a later
// try copies it only when it was not kept.
void CFileIndex::Remake(const std::wstring& category, sqlite3* db, const Repair& repair) {
    // The damaged copy is asked for only when no earlier try kept one.
    RepairOutcome outcome = RemakeDamagedDatabase(db, category, !repair.kept);
    // Once a copy is kept, later tries keep reporting it as kept.
    const bool kept = repair.kept || outcome.kept;
    std::wstring record = L"file index|" + category + L" database damaged (" + Utf8ToWide(repair.answer) + L"), ";
    if (repair.kept) {
        record += L"kept before as " + DamagedCopyPath(category);
    } else if (outcome.kept) {
        record += L"kept as " + DamagedCopyPath(category);
    } else {
        record += L"could not be kept (error " + std::to_wstring(outcome.copyError) + L")";
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Damage noted while the remake ran is dropped, because the file was just remade or given
        // up.
        damaged_.erase(category);
        if (outcome.remade) {
            givenUp_.erase(category);
            rescan_.insert(category);
        } else {
            // This tick stamp starts the pause that RemakeDamaged measures.
            givenUp_[category] = {repair.answer, ::GetTickCount(), kept};
        }
    }
    DiagLog(record + (outcome.remade ? L", created anew, its files are indexed again"
                                     : L", could not be created anew: tried again in " +
                                           std::to_wstring(repairPauseMs_ / 1000) + L" s"));
}

sqlite3* CFileIndex::Database(const std::wstring& category) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = databases_.find(category);
    // Null for an unknown category or one whose file did not open.
    return it == databases_.end() ? nullptr : it->second;
}

sqlite3* CFileIndex::WindowDatabase(const std::wstring& category) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = windowDatabases_.find(category);
    return it == windowDatabases_.end() ? nullptr : it->second;
}

NameTable* CFileIndex::Names(sqlite3* db) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = names_.find(db);
    // Tables are keyed by the worker's connections only, so a window connection gets null.
    return it == names_.end() ? nullptr : it->second.get();
}

void CFileIndex::SetRecentFolders(std::vector<std::wstring> folders) {
    std::lock_guard<std::mutex> hold(lock_);
    recentFolders_ = std::move(folders);
}

void CFileIndex::SetHotFolders(std::vector<std::wstring> folders) {
    std::lock_guard<std::mutex> hold(lock_);
    hotFolders_ = std::move(folders);
}

std::vector<std::wstring> CFileIndex::HotFolders() const {
    std::lock_guard<std::mutex> hold(lock_);
    return hotFolders_;
}

int CFileIndex::FolderBonus(const std::wstring& path) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Recent folders are checked before hot ones; the first match returns 300 and empty entries
    // are ignored. Empty lists give 0.
    for (const auto& folder : recentFolders_) {
        if (!folder.empty() && MatchPathPattern(path, folder)) return 300;
    }
    for (const auto& folder : hotFolders_) {
        if (!folder.empty() && MatchPathPattern(path, folder)) return 300;
    }
    return 0;
}
