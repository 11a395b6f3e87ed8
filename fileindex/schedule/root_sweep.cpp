#include "fileindex/schedule/root_sweep.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/sql_statement.h"

namespace {

// Rows read per statement: no read transaction stays open while the files
// are asked for, so the window's raises are never held up by a long sweep.
constexpr int kRowsPerRead = 4096;

struct StaleRow {
    int table;
    int32_t id;
    std::string path;
};

// The next rows of one table under the root after `rowid`, the gone ones
// added to `stale`; false when the statement failed.
bool ReadChunk(sqlite3* db, int table, const std::string& from, const std::string& to, int64_t& rowid, int& read,
               const FileGoneTest& gone, std::vector<StaleRow>& stale) {
    SqlStatement select(db, TableSql("select rowid, id, fullpath from fileindex", table,
                                     " where rowid > ?1 and fullpath >= ?2 and fullpath < ?3 order by rowid limit ?4;")
                                .c_str());
    if (!select.valid()) return false;
    select.Bind(1, rowid);
    select.BindStatic(2, from);
    select.BindStatic(3, to);
    select.Bind(4, static_cast<int64_t>(kRowsPerRead));
    std::vector<StaleRow> candidates;
    int rc;
    for (read = 0; (rc = select.Step()) == SQLITE_ROW; ++read) {
        rowid = select.ColumnInt64(0);
        candidates.push_back(StaleRow{table, static_cast<int32_t>(select.ColumnInt64(1)), select.ColumnText(2)});
    }
    if (rc != SQLITE_DONE) return false;
    select.Reset();
    for (StaleRow& row : candidates) {
        if (gone(Utf8ToWide(row.path))) stale.push_back(std::move(row));
    }
    return true;
}

bool FindStale(sqlite3* db, const std::string& root, const FileGoneTest& gone, std::vector<StaleRow>& stale) {
    // Every folded path under the root sorts from the root up to the root
    // with its backslash raised by one.
    std::string end = root;
    end.back() = static_cast<char>(end.back() + 1);
    for (int t = 0; t < kIndexTables; ++t) {
        int64_t rowid = 0;
        int read = kRowsPerRead;
        while (read == kRowsPerRead) {
            if (CFileIndex::Instance().stopRequested()) return false;
            if (!ReadChunk(db, t, root, end, rowid, read, gone, stale)) return false;
        }
    }
    return true;
}

// One transaction; the names follow once it committed.
bool RemoveRows(sqlite3* db, const std::vector<StaleRow>& stale) {
    if (ExecuteSql(db, "begin immediate transaction;") != SQLITE_OK) return false;
    bool ok = true;
    for (int t = 0; t < kIndexTables && ok; ++t) {
        SqlStatement remove(db, TableSql("delete from fileindex", t, " where id=?1 and fullpath=?2;").c_str());
        ok = remove.valid();
        for (size_t i = 0; i < stale.size() && ok; ++i) {
            if (stale[i].table != t) continue;
            remove.Bind(1, stale[i].id);
            remove.BindStatic(2, stale[i].path);
            ok = remove.Step() == SQLITE_DONE;
            remove.Reset();
        }
    }
    if (!ok || ExecuteSql(db, "commit transaction;") != SQLITE_OK) {
        ExecuteSql(db, "rollback transaction;");
        return false;
    }
    if (NameTable* names = CFileIndex::Instance().Names(db)) {
        for (const StaleRow& row : stale) names->Remove(row.table, row.id);
    }
    return true;
}

}  // namespace

bool IsFileGone(const std::wstring& path) {
    // Paths past MAX_PATH are asked for whole, not cut.
    const std::wstring asked = path.size() < MAX_PATH ? path : L"\\\\?\\" + path;
    if (::GetFileAttributesW(asked.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int SweepRoot(sqlite3* db, const std::wstring& foldedRoot, const FileGoneTest& gone) {
    if (!db) return -1;
    // A drive that went away takes none of its rows with it.
    if (foldedRoot.empty() || foldedRoot.back() != L'\\' ||
        ::GetFileAttributesW(foldedRoot.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    std::vector<StaleRow> stale;
    if (!FindStale(db, WideToUtf8(foldedRoot), gone, stale)) return -1;
    if (stale.empty()) return 0;
    return RemoveRows(db, stale) ? static_cast<int>(stale.size()) : -1;
}
