#include "fileindex/store/database_repair.h"

#include <windows.h>

#include <vector>

#include "fileindex/store/category_database.h"
#include "fileindex/store/sql_statement.h"

namespace {

// The connections keep the file open; it is read beside them.
bool CopyOpenFile(const std::wstring& from, const std::wstring& to) {
    HANDLE in = ::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = ::CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    std::vector<char> buffer(1 << 16);
    DWORD got = 0, wrote = 0;
    while (ok && ::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        ok = ::WriteFile(out, buffer.data(), got, &wrote, nullptr) && wrote == got;
    }
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    ::CloseHandle(in);
    return ok;
}

}  // namespace

bool AnswersDamaged(sqlite3* db) {
    return db && IsDamageAnswer(ExecuteSql(db, "select count(*) from sqlite_master;"));
}

std::wstring DamagedCopyPath(const std::wstring& category) { return CategoryDatabasePath(category) + L".damaged"; }

// SQLite's reset empties a file however badly it is damaged, on the open
// connection: the window thread's connection to the file stays valid.
bool RemakeDamagedDatabase(sqlite3* db, const std::wstring& category) {
    if (!db) return false;
    CopyOpenFile(CategoryDatabasePath(category), DamagedCopyPath(category));
    sqlite3_db_config(db, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
    int rc = ExecuteSql(db, "vacuum;");
    sqlite3_db_config(db, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
    if (rc != SQLITE_OK) return false;
    CreateIndexTables(db);
    return !AnswersDamaged(db) && ExecuteSql(db, "select count(*) from fileindex0;") == SQLITE_OK;
}
