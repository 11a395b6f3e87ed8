// Writing a category database anew without its free pages.

#include "fileindex/store/compaction.h"

#include "fileindex/store/sql_statement.h"

namespace {

long long PragmaValue(sqlite3* db, const char* sql) {
    SqlStatement pragma(db, sql);
    return pragma.valid() && pragma.Step() == SQLITE_ROW ? pragma.ColumnInt64(0) : -1;
}

}  // namespace

bool WorthCompacting(sqlite3* db) {
    long long free = PragmaValue(db, "pragma freelist_count;");
    long long pages = PragmaValue(db, "pragma page_count;");
    // 3000 free of 10000 pages passes, because 12000 >= 10000; 2000 free pages fail the first test
    // whatever the file's size.
    return free >= kLeastFreePages && free * 4 >= pages;
}

int CompactDatabase(sqlite3* db) {
    // Vacuum cannot run inside an open transaction, so a connection outside autocommit is refused.
    if (!db || !sqlite3_get_autocommit(db)) return -1;
    return ExecuteSql(db, "vacuum;") == SQLITE_OK ? 0 : -1;
}
