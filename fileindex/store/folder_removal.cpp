#include "fileindex/store/folder_removal.h"

#include <utility>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/file_index.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/sql_statement.h"

namespace {

struct Gone {
    int table;
    int32_t id;
    std::string path;
};

// Below a folder lies every path between it and the same text with its last
// backslash one byte higher: a range of the column, compared as bytes.
bool DeleteFromTable(sqlite3* db, int table, const std::wstring& entry, std::vector<Gone>& gone) {
    const bool folder = ExcludedFolders::IsFolderEntry(entry);
    SqlStatement statement(db, TableSql("delete from fileindex", table,
                                        folder ? " where fullpath >= ?1 and fullpath < ?2 returning id, fullpath;"
                                               : " where instr(fullpath, ?1) > 0 returning id, fullpath;")
                                   .c_str());
    if (!statement.valid()) return false;
    if (folder) {
        std::string low = WideToUtf8(entry);
        std::string high = low;
        high.back() = static_cast<char>(high.back() + 1);
        statement.Bind(1, low);
        statement.Bind(2, high);
    } else {
        statement.Bind(1, WideToUtf8(L"\\" + entry + L"\\"));
    }
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW) {
        gone.push_back(Gone{table, static_cast<int32_t>(statement.ColumnInt64(0)), statement.ColumnText(1)});
    }
    return rc == SQLITE_DONE;
}

}  // namespace

int DeleteRowsLeftOut(sqlite3* db, const std::wstring& entry, const std::function<void(std::string_view)>& removed) {
    if (!db || entry.empty()) return -1;
    std::vector<Gone> gone;
    bool ok = ExecuteSql(db, "begin immediate transaction;") == SQLITE_OK;
    for (int t = 0; ok && t < kIndexTables; ++t) ok = DeleteFromTable(db, t, entry, gone);
    if (!ok || ExecuteSql(db, "commit transaction;") != SQLITE_OK) {
        ExecuteSql(db, "rollback transaction;");
        return -1;
    }
    NameTable* names = CFileIndex::Instance().Names(db);
    for (const Gone& row : gone) {
        if (names) names->Remove(row.table, row.id);
        if (removed) removed(row.path);
    }
    return 0;
}
