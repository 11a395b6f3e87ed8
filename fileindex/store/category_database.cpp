#include "fileindex/store/category_database.h"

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

void CreateIndexTables(sqlite3* db) {
    for (int t = 0; t < kIndexTables; ++t) {
        std::string sql = TableSql("create table fileindex", t,
                                   "(id int,filename long,fullpath long,priority long,filehide long,primary key(id));");
        if (ExecuteSql(db, sql.c_str()) != SQLITE_OK) break;
    }
}

void UseCategoryFileLayerForTesting(const char* vfs) { testLayer = vfs; }

sqlite3* OpenCategoryDatabase(const std::wstring& category) {
    sqlite3* db = OpenCategoryConnection(category);
    CreateIndexTables(db);
    // Name indexes that an earlier build kept for keyword queries; searches
    // now run over the names in memory, and the indexes only slowed inserts.
    for (int t = 0; t < kIndexTables; ++t)
        ExecuteSql(db, TableSql("drop index if exists fileindex", t, "_search;").c_str());
    return db;
}
