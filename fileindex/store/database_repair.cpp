#include "fileindex/store/database_repair.h"

#include <windows.h>

#include "fileindex/store/category_database.h"
#include "fileindex/store/sql_statement.h"
#include "infra/win/file_replace.h"

namespace {

// Each table is empty by now: reading it costs nothing.
bool AllTablesRead(sqlite3* db) {
    for (int t = 0; t < kIndexTables; ++t) {
        if (ExecuteSql(db, TableSql("select count(*) from fileindex", t, ";").c_str()) != SQLITE_OK) return false;
    }
    return true;
}

}  // namespace

bool AnswersDamaged(sqlite3* db) {
    return db && IsDamageAnswer(ExecuteSql(db, "select count(*) from sqlite_master;"));
}

std::wstring DamagedCopyPath(const std::wstring& category) { return CategoryDatabasePath(category) + L".damaged"; }

// SQLite's reset empties a file however badly it is damaged, on the open
// connection: the window thread's connection to the file stays valid. The
// connections keep the file open while it is copied.
RepairOutcome RemakeDamagedDatabase(sqlite3* db, const std::wstring& category, bool keepCopy) {
    RepairOutcome outcome;
    if (!db) return outcome;
    if (keepCopy) {
        outcome.kept = CopyFileWhole(CategoryDatabasePath(category), DamagedCopyPath(category)) == 0;
        if (!outcome.kept) outcome.copyError = ::GetLastError();
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
    int rc = ExecuteSql(db, "vacuum;");
    sqlite3_db_config(db, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
    outcome.remade = rc == SQLITE_OK && CreateIndexTables(db) && !AnswersDamaged(db) && AllTablesRead(db);
    return outcome;
}
