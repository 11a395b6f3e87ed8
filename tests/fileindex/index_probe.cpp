// Prints the rows of a category database whose full path contains a text:
// "fullpath|filehide|priority" per line, UTF-8; with "--check" instead of a
// text, what SQLite's integrity check answers; with "--hold <seconds>", keeps
// a read transaction open that long, as another reader of the file would
// (no writer can commit meanwhile). For the script tests, which look at what
// the running program stored.

#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog/sysinfo/text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "index_probe <database> <text>\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(WideToUtf8(argv[1]).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 1;
    }
    std::string needle = WideToUtf8(argv[2]);
    if (needle == "--check") {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "pragma integrity_check;", -1, &stmt, nullptr);
        while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (rc != SQLITE_OK) std::printf("%s\n", sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return 0;
    }
    if (needle == "--hold" && argc > 3) {
        sqlite3_exec(db, "begin; select count(*) from sqlite_master;", nullptr, nullptr, nullptr);
        std::printf("held\n");
        std::fflush(stdout);
        ::Sleep(static_cast<DWORD>(_wtoi(argv[3])) * 1000);
        sqlite3_close(db);
        return 0;
    }
    for (int t = 0; t < 5; ++t) {
        std::string sql = "select fullpath, filehide, priority from fileindex" + std::to_string(t) +
                          " where instr(fullpath, ?1) > 0";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
        sqlite3_bind_text(stmt, 1, needle.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::printf("%s|%lld|%lld\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        sqlite3_column_int64(stmt, 1), sqlite3_column_int64(stmt, 2));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return 0;
}
