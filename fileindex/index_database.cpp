#include "fileindex/index_database.h"

#include <windows.h>

#include <string>

#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/sql_statement.h"
#include "infra/data_folder.h"

namespace {

constexpr int kTableCount = 5;
// A batch moves on to the next table once the current one took this many
// rows before the one being stored.
constexpr int kRowsPerTable = 40001;
constexpr int64_t kOneUse = int64_t{1} << 32;
constexpr size_t kRebuildBatch = 20000;
constexpr const char* kSearchCacheSize = "pragma cache_size=-16384;";

std::string TableSql(const char* head, int table, const char* tail) {
    return head + std::to_string(table) + tail;
}

// fname and ext of the C run-time splitter: everything after the last
// separator, or after the drive when there is none.
std::string FileNamePart(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos) return path.substr(slash + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(2);
    return path;
}

// Runs one statement per table with the same parameters bound by `bind`.
template <typename BindFn>
void ForEachTable(sqlite3* db, const char* head, const char* tail, BindFn bind) {
    for (int t = 0; t < kTableCount; ++t) {
        SqlStatement statement(db, TableSql(head, t, tail).c_str());
        if (!statement.valid()) continue;
        bind(statement);
        statement.Step();
    }
}

void CreateIndexStatements(sqlite3* db) {
    for (int t = 0; t < kTableCount; ++t) {
        std::string sql = "create index if not exists fileindex" + std::to_string(t) + "_search on fileindex" +
                          std::to_string(t) + "(priority,filehide,filename);";
        ExecuteSql(db, sql.c_str());
    }
}

void DropIndexStatements(sqlite3* db) {
    for (int t = 0; t < kTableCount; ++t) {
        std::string sql = "drop index if exists fileindex" + std::to_string(t) + "_search;";
        ExecuteSql(db, sql.c_str());
    }
}

}  // namespace

// A keyword query walks this index from the highest priority down and stops
// once its rows are found, and it tests the name and hidden flag on the index
// entry before it reads the row: a keystroke no longer scans and sorts whole
// tables. Readers that do not know the index ignore it. The page cache keeps
// the indexes of a category of a few hundred thousand rows in memory.
void AddSearchIndexes(sqlite3* db) {
    ExecuteSql(db, kSearchCacheSize);
    CreateIndexStatements(db);
}

void DropSearchIndexes(sqlite3* db) {
    ExecuteSql(db, "pragma cache_size=-2000;");
    DropIndexStatements(db);
}

int32_t PathId(const std::wstring& path) { return ElfHashBytes(WideToUtf8(LowerKeepWide(path))); }

std::wstring CategoryDatabasePath(const std::wstring& category) {
    return DataFolderPath() + category + L"_diagnose.index";
}

sqlite3* OpenCategoryDatabase(const std::wstring& category) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(WideToUtf8(CategoryDatabasePath(category)).c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    for (int t = 0; t < kTableCount; ++t) {
        std::string sql = TableSql("create table fileindex", t,
                                   "(id int,filename long,fullpath long,priority long,filehide long,primary key(id));");
        if (ExecuteSql(db, sql.c_str()) != SQLITE_OK) break;
    }
    AddSearchIndexes(db);
    return db;
}

int InsertRecords(sqlite3* db, std::deque<PendingEntry>& entries, const std::vector<int>* hiddenFlags,
                  int32_t& counter) {
    // A full scan's batch touches the tables and their indexes all over; a
    // larger cache for the batch keeps it from re-reading its own pages.
    ExecuteSql(db, "pragma cache_size=-65536;");
    ExecuteSql(db, "begin transaction;");
    // Rebuilding the search indexes once after a full scan's batch is cheaper
    // than keeping them in name order row by row; the drop is undone with the
    // transaction if the batch never commits.
    bool rebuild = entries.size() >= kRebuildBatch;
    if (rebuild) DropIndexStatements(db);
    SqlStatement inserts[kTableCount] = {
        {db, "insert into fileindex0 values(?,?,?,?,?);"}, {db, "insert into fileindex1 values(?,?,?,?,?);"},
        {db, "insert into fileindex2 values(?,?,?,?,?);"}, {db, "insert into fileindex3 values(?,?,?,?,?);"},
        {db, "insert into fileindex4 values(?,?,?,?,?);"}};
    int table = 0;
    int rows = 0;
    size_t flag = 0;
    while (!entries.empty()) {
        const PendingEntry& entry = entries.front();
        std::string path = WideToUtf8(LowerKeepWide(entry.path));
        int hidden = 0;
        if (hiddenFlags) {
            hidden = flag < hiddenFlags->size() ? (*hiddenFlags)[flag] : 0;
            ++flag;
        }
        SqlStatement& insert = inserts[table];
        if (insert.valid()) {
            insert.Bind(1, ElfHashBytes(path));
            insert.Bind(2, FileNamePart(path));
            insert.Bind(3, path);
            insert.Bind(4, int64_t{100000} - entry.score);
            insert.Bind(5, hidden);
            insert.Step();  // a duplicate id keeps the row stored first
            insert.Reset();
        }
        entries.pop_front();
        ++counter;
        if (rows >= kRowsPerTable && table < kTableCount - 1) {
            ++table;
            rows = 0;
        } else {
            ++rows;
        }
    }
    if (rebuild) CreateIndexStatements(db);
    ExecuteSql(db, "commit transaction;");
    ExecuteSql(db, kSearchCacheSize);
    return 0;
}

int DeleteRecord(sqlite3* db, const std::wstring& path) {
    int32_t id = PathId(path);
    ForEachTable(db, "delete from fileindex", " where id=?;", [&](SqlStatement& s) { s.Bind(1, id); });
    return 0;
}

int RaisePriority(const std::wstring& category, const std::wstring& path) {
    if (path.empty()) return -1;
    sqlite3* db = CFileIndex::Instance().Database(category);
    int32_t id = PathId(path);
    ForEachTable(db, "update fileindex", " set priority = priority + ? where id=?;", [&](SqlStatement& s) {
        s.Bind(1, kOneUse);
        s.Bind(2, id);
    });
    return 0;
}

int RefreshHiddenFlag(sqlite3* db, const std::wstring& path) {
    // A file that is gone reads as hidden: the failure value has every bit set.
    int hidden = (::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN) ? 1 : 0;
    int32_t id = PathId(path);
    ForEachTable(db, "update fileindex", " set filehide = ? where id=?;", [&](SqlStatement& s) {
        s.Bind(1, hidden);
        s.Bind(2, id);
    });
    return 0;
}
