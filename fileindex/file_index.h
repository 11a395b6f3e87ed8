#pragma once
// The process-wide file index manager: the extension table and exclusion
// lists that decide what enters the index, the six category database
// connections, and the recent and hot folders that lift search results.

#include <sqlite3.h>

#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fileindex/names/name_table.h"
#include "fileindex/names/row_screens.h"

// The six categories, in the order their databases are opened.
inline constexpr const wchar_t* kFileCategories[6] = {L"software", L"music", L"video", L"document", L"picture", L"other"};

class CFileIndex {
public:
    static CFileIndex& Instance();

    // Public so that tests can build an index of their own; the program uses
    // the one instance.
    CFileIndex();
    virtual ~CFileIndex();
    CFileIndex(const CFileIndex&) = delete;
    CFileIndex& operator=(const CFileIndex&) = delete;

    // Classification. The path is a full, folded path; `scanning` is true only
    // while a full scan is catalogued. The score, or -1 when the file is not
    // to be indexed. A shortcut met outside a full scan is handed to the
    // shortcut monitor through the message pump (see ShortcutMessage below).
    int32_t Classify(const std::wstring& path, bool scanning, std::wstring& category);
    // The same without a copy: `category` points at the name in the
    // extension table.
    int32_t Classify(std::wstring_view path, bool scanning, const std::wstring*& category);
    static int32_t SplitAndScore(const std::wstring& path, std::wstring& extension, std::wstring& baseName);
    // True when a file of this folded name (no folder) has an extension of
    // the table: Classify rejects every other file of a full scan by its
    // name alone.
    bool HasIndexedExtension(std::wstring_view name) const;

    void BuildExtensionTable();
    // Run once on the worker during index preparation.
    void BuildGlobalList();
    void BuildGlobalList(const std::vector<std::wstring>& driveRoots);
    // The recycle-bin folders directly below a drive root ("c:\\"), folded.
    static std::vector<std::wstring> RecycleBinFolders(const std::wstring& root);
    void BuildPictureOtherList();
    void BuildDocumentList();
    // Takes the folders of catalogued programs (drive and directory with a
    // trailing backslash); each folder is kept once, the system folder never.
    void ImportSoftwareFolders(const std::vector<std::wstring>& folders);
    // Takes the catalogue's pending folders (worker, after a catalogue rebuild).
    void ImportCatalogFolders();

    const std::map<std::wstring, std::wstring, std::less<>>& extensionTable() const { return extensions_; }
    const std::vector<std::wstring>& globalList() const { return globalList_; }
    const std::vector<std::wstring>& pictureOtherList() const { return pictureOtherList_; }
    const std::vector<std::wstring>& documentList() const { return documentList_; }
    const std::vector<std::wstring>& softwareFolders() const { return softwareFolders_; }
    // Tests place folders that the system would otherwise decide.
    void SetListsForTesting(std::vector<std::wstring> global, std::vector<std::wstring> pictureOther,
                            std::vector<std::wstring> document);

    // Category databases. Open all six (extension table first), in the order
    // of kFileCategories; Close gives every connection back. The rows' names
    // are read at once, or Later by LoadNames, so that the program's start
    // does not wait for them (a search meanwhile waits for its category).
    enum class NameLoading { Now, Later };
    void OpenDatabases(NameLoading loading = NameLoading::Now);
    void LoadNames();
    void CloseDatabases();
    // The worker's connection of one of the six categories, or null.
    sqlite3* Database(const std::wstring& category) const;
    // The window thread's own connection to the same file, so that its
    // statements never run inside a transaction of the worker.
    sqlite3* WindowDatabase(const std::wstring& category) const;
    // The names of the rows behind one of those connections (loaded when it
    // was opened), or null for any other connection.
    NameTable* Names(sqlite3* db) const;
    // A statement on one of the connections answered that its file is
    // damaged (any thread); the first answer per category is kept, and only
    // that one wakes the worker.
    void NoteDamaged(sqlite3* db, int rc);
    // Worker, between passes: each category whose file answered so is made
    // anew (the damaged file kept beside it) and its names emptied. Opening
    // does the same for a file that is damaged already or lacks a table. A
    // category that could not be made anew waits kRepairPauseMs for its next
    // try, and its damage is not noted meanwhile.
    void RemakeDamaged();
    // True while the category's file waits for the next try of its repair:
    // writes to it would only meet the damage again.
    bool AwaitsRepair(const std::wstring& category) const;
    // The categories made anew since the last call, each once: their files
    // are to be indexed again now, not at the next scan interval.
    std::vector<std::wstring> TakeRescanRequest();
    static constexpr uint32_t kRepairPauseMs = 5 * 60 * 1000;
    void SetRepairPauseForTesting(uint32_t ms) { repairPauseMs_ = ms; }
    // Grows by one for every row insertion.
    int32_t& insertedCounter() { return inserted_; }

    // Set when the program ends: long index work stops at the next batch
    // boundary, so that nothing is half applied.
    void RequestStop(bool stop) { stop_.store(stop, std::memory_order_relaxed); }
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

    // Recent and hot folders, guarded by the index lock (as are the two
    // maps of connections, which the window thread reads).
    void SetRecentFolders(std::vector<std::wstring> folders);
    void SetHotFolders(std::vector<std::wstring> folders);
    std::vector<std::wstring> HotFolders() const;
    // 300 when the path lies in a recent folder or else in a hot folder.
    int FolderBonus(const std::wstring& path) const;

private:
    // A repair not done yet: the damage it answers, the tick count of its
    // last try, and whether the damaged copy was kept already.
    struct Repair {
        std::string answer;
        uint32_t tried = 0;
        bool kept = false;
    };
    void Remake(const std::wstring& category, sqlite3* db, const Repair& repair);
    bool IsExcludedSoftware(const std::wstring& path, const std::wstring& baseName) const;
    bool PassesWindowsFolderRule(const std::wstring& path) const;
    static void PostShortcut(const std::wstring& path);

    std::map<std::wstring, std::wstring, std::less<>> extensions_;
    std::vector<std::wstring> globalList_;
    std::vector<std::wstring> pictureOtherList_;
    std::vector<std::wstring> documentList_;
    std::vector<std::wstring> softwareFolders_;
    std::set<int32_t> softwareFolderHashes_;
    std::wstring windowsFolder_;  // folded, with a trailing backslash
    std::wstring systemFolder_;   // folded, with a trailing backslash

    int32_t inserted_ = 0;
    std::atomic<bool> stop_{false};
    uint32_t repairPauseMs_ = kRepairPauseMs;

    // Shared by the names of every category; they outlive the names.
    std::unique_ptr<RowScreens> screens_;
    mutable std::mutex lock_;
    std::map<std::wstring, sqlite3*> databases_;
    std::map<std::wstring, sqlite3*> windowDatabases_;
    std::map<sqlite3*, std::unique_ptr<NameTable>> names_;
    // Categories whose file answered that it is damaged, with that answer;
    // those that could not be made anew wait for their next try; those made
    // anew wait for their scan.
    std::map<std::wstring, std::string> damaged_;
    std::map<std::wstring, Repair> givenUp_;
    std::set<std::wstring> rescan_;
    std::vector<std::wstring> recentFolders_;
    std::vector<std::wstring> hotFolders_;
};

// Channel 1 of CPwMessagePump: a shortcut (".lnk") met outside a full scan.
// The data word is a `wchar_t*` from `new wchar_t[n]` (n >= 260, the path
// zero-terminated, zero-filled after it); the reader frees it with delete[].
constexpr int32_t kShortcutChannel = 1;
constexpr int32_t kShortcutFoundCode = 1;
