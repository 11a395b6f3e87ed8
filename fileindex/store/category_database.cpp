#include "fileindex/store/category_database.h"

#include <set>

#include "catalog/sysinfo/text.h"
#include "fileindex/store/gathered_writes_vfs.h"
#include "fileindex/store/sql_statement.h"
#include "infra/data_folder.h"

namespace {

const char* testLayer = nullptr;

const char* FileLayer() {
    if (!testLayer) return GatheredWritesVfs();
    std::string name = std::string("quendo-gathered-over-") + testLayer;
    return RegisterGatheredWritesVfs(name.c_str(), sqlite3_vfs_find(testLayer)) ? sqlite3_vfs_find(name.c_str())->zName
                                                                                : nullptr;
}

// The tables the file has, by number; none when the schema cannot be read.
std::set<int> IndexTablesPresent(sqlite3* db) {
    std::set<int> present;
    SqlStatement tables(db, "select name from sqlite_master where type='table' and name like 'fileindex_';");
    while (tables.Step() == SQLITE_ROW) {
        std::string name = tables.ColumnText(0);
        int table = name.back() - '0';
        if (table >= 0 && table < kIndexTables) present.insert(table);
    }
    return present;
}

}  // namespace

std::string TableSql(const char* head, int table, const char* tail) { return head + std::to_string(table) + tail; }

int32_t PathId(const std::wstring& path) { return ElfHashBytes(WideToUtf8(LowerKeepWide(path))); }

std::wstring CategoryDatabasePath(const std::wstring& category) {
    return DataFolderPath() + category + L"_diagnose.index";
}

sqlite3* OpenCategoryConnection(const std::wstring& category) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(WideToUtf8(CategoryDatabasePath(category)).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    FileLayer());
    if (db) sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

// An interrupted creation or repair may have left any of them out, not only
// the last ones.
bool CreateIndexTables(sqlite3* db) {
    if (!db) return false;
    std::set<int> present = IndexTablesPresent(db);
    bool all = true;
    for (int t = 0; t < kIndexTables; ++t) {
        if (present.count(t)) continue;
        std::string sql = TableSql("create table fileindex", t,
                                   "(id int,filename long,fullpath long,priority long,filehide long,primary key(id));");
        all = ExecuteSql(db, sql.c_str()) == SQLITE_OK && all;
    }
    return all;
}

void UseCategoryFileLayerForTesting(const char* vfs) { testLayer = vfs; }

sqlite3* OpenCategoryDatabase(const std::wstring& category, bool* tablesComplete) {
    sqlite3* db = OpenCategoryConnection(category);
    bool complete = CreateIndexTables(db);
    if (tablesComplete) *tablesComplete = complete;
    // Name indexes that an earlier build kept for keyword queries; searches
    // now run over the names in memory, and the indexes only slowed inserts.
    for (int t = 0; t < kIndexTables; ++t)
        ExecuteSql(db, TableSql("drop index if exists fileindex", t, "_search;").c_str());
    return db;
}
