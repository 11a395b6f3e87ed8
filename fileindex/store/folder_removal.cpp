/*
 * Deletes from all five tables of a category database each row under an excluded folder or below a
 * folder of an excluded name, then drops those rows from the names in memory. ConditionOf builds
 * one condition with numbered parameters for every entry, and DeleteFromTable runs it on one table
 * and collects each deleted row. DeleteRowsLeftOut wraps the five deletes in one immediate
 * transaction and touches the names and the callback only after the commit.
 */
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
struct Condition {
    std::string sql;
    std::vector<std::string> values;
};

Condition ConditionOf(const std::vector<std::wstring>& entries) {
    Condition condition;
    for (const std::wstring& entry : entries) {
        if (entry.empty()) continue;
        if (!condition.sql.empty()) condition.sql += " or ";
        // Placeholders are numbered by the values bound so far: a name then a folder gives ?1,
        // then ?2 and ?3.
        const std::string at = std::to_string(condition.values.size() + 1);
        if (ExcludedFolders::IsFolderEntry(entry)) {
            std::string low = WideToUtf8(entry);
            std::string high = low;
            // For "d:\a\" the range runs from "d:\a\" up to, but not including, "d:\a]", so every
            // path that starts with the folder sorts inside it.
            high.back() = static_cast<char>(high.back() + 1);
            condition.sql += "(fullpath >= ?" + at + " and fullpath < ?" + std::to_string(condition.values.size() + 2) + ")";
            condition.values.push_back(std::move(low));
            condition.values.push_back(std::move(high));
        } else {
            // A name matches only as a whole folder between backslashes, not as part of a longer
            // name.
            condition.sql += "instr(fullpath, ?" + at + ") > 0";
            condition.values.push_back(WideToUtf8(L"\\" + entry + L"\\"));
        }
    }
    return condition;
}

bool DeleteFromTable(sqlite3* db, int table, const Condition& condition, std::vector<Gone>& gone) {
    const std::string tail = " where " + condition.sql + " returning id, fullpath;";
    SqlStatement statement(db, TableSql("delete from fileindex", table, tail.c_str()).c_str());
    if (!statement.valid()) return false;
    for (size_t i = 0; i < condition.values.size(); ++i) statement.Bind(static_cast<int>(i + 1), condition.values[i]);
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW) {
        gone.push_back(Gone{table, static_cast<int32_t>(statement.ColumnInt64(0)), statement.ColumnText(1)});
    }
    return rc == SQLITE_DONE;
}

}  // namespace

int DeleteRowsLeftOut(sqlite3* db, const std::vector<std::wstring>& entries,
                      const std::function<void(std::string_view)>& removed) {
    if (!db) return -1;
    const Condition condition = ConditionOf(entries);
    // With no entries, or only empty ones, no statement runs and no transaction opens.
    if (condition.sql.empty()) return 0;
    std::vector<Gone> gone;
    bool ok = ExecuteSql(db, "begin immediate transaction;") == SQLITE_OK;
    for (int t = 0; ok && t < kIndexTables; ++t) ok = DeleteFromTable(db, t, condition, gone);
    if (!ok || ExecuteSql(db, "commit transaction;") != SQLITE_OK) {
        ExecuteSql(db, "rollback transaction;");
        return -1;
    }
    // The names change only after the commit, so a rollback leaves the memory and the database
    // alike.
    NameTable* names = CFileIndex::Instance().Names(db);
    for (const Gone& row : gone) {
        if (names) names->Remove(row.table, row.id);
        if (removed) removed(row.path);
    }
    return 0;
}
