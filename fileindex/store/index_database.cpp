#include "fileindex/store/index_database.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/file_index.h"
#include "fileindex/names/name_table.h"
#include "infra/diag_log.h"
#include "fileindex/store/kept_raises.h"
#include "fileindex/store/sql_statement.h"

namespace {

constexpr int kTableCount = kIndexTables;
// A batch moves on to the next table once the current one took this many
// rows before the one being stored.
constexpr int kRowsPerTable = 40001;
constexpr int64_t kOneUse = int64_t{1} << 32;

std::string FoldedUtf8(const std::wstring& path) { return WideToUtf8(LowerKeepWide(path)); }

// Runs one statement per table on the row of `path` and hands each table
// whose row it changed, with the first column the statement returned, to
// `changed`. The row must carry the path itself, not only its id: two paths
// can share an id, each in a table of its own. A statement's change stands
// only once it ran to its end (outside a transaction, that is its commit):
// only then is it handed on. False when a statement failed.
template <typename BindFn, typename ChangedFn>
bool ForEachRowOfPath(sqlite3* db, const std::wstring& path, const char* head, const char* tail, BindFn bind,
                      ChangedFn changed) {
    int32_t id = PathId(path);
    std::string folded = FoldedUtf8(path);
    bool ok = true;
    for (int t = 0; t < kTableCount; ++t) {
        SqlStatement statement(db, TableSql(head, t, tail).c_str());
        if (!statement.valid()) {
            ok = false;
            continue;
        }
        bind(statement);
        statement.Bind(2, id);
        statement.Bind(3, folded);
        int rc = statement.Step();
        bool returned = rc == SQLITE_ROW;
        int64_t value = returned ? statement.ColumnInt64(0) : 0;
        while (rc == SQLITE_ROW) rc = statement.Step();
        if (rc != SQLITE_DONE) {
            ok = false;
        } else if (returned) {
            changed(t, id, value);
        }
    }
    return ok;
}

// Committed rows reach the names in memory in chunks, so that a long part
// is never held twice.
constexpr size_t kNameChunk = 4096;
// A long batch commits every so many rows: the window thread's raises wait
// at most for one part, and a stop comes at most one part late.
constexpr size_t kRowsPerCommit = 32768;
// Within a part, a stop is looked at every so many rows.
constexpr size_t kRowsPerStopCheck = 1024;
// The last table takes every row once the others are full, and each commit
// writes (and first journals) every page of its id index that the part
// touched: nearly all of them once the index is large. Parts grow with that
// table, a quarter of its rows, so that the pages written per row stay
// level however many files a volume holds, up to this many rows.
constexpr size_t kMostRowsPerCommit = 262144;
// Between its parts a writer keeps this many bytes of cache for each row of
// the table being filled: its id index, which the next part touches all over.
constexpr size_t kIndexBytesPerRow = 20;
constexpr int kLeastCacheKiB = 1024;
constexpr int kPartCacheKiB = 32768;
// SQLite's own, which a connection has again once its batch is stored.
constexpr int kIdleCacheKiB = 2000;

// The prepared statements of one batch, one of each kind per table.
class BatchStatements {
public:
    explicit BatchStatements(sqlite3* db) : db_(db) {}

    // The table that took the row, -1 when none did, kFailed when a
    // statement answered anything but a row, done or a taken id. A row whose
    // id is taken in the batch's current table by another path goes to the
    // first table where its id is free; the same path already stored is kept
    // once.
    static constexpr int kFailed = -2;
    int Store(int table, const RowBatch& rows, const RowBatch::Row& row) {
        int rc = Insert(table, rows, row);
        if (rc == SQLITE_DONE) return table;
        if (rc != SQLITE_CONSTRAINT) return kFailed;
        int held = HoldsPath(row.id, rows.Path(row));
        if (held != SQLITE_DONE) return held == SQLITE_ROW ? -1 : kFailed;
        for (int t = 0; t < kTableCount; ++t) {
            if (t == table) continue;
            rc = Insert(t, rows, row);
            if (rc == SQLITE_DONE) return t;
            if (rc != SQLITE_CONSTRAINT) return kFailed;
        }
        return -1;
    }

private:
    int Insert(int table, const RowBatch& rows, const RowBatch::Row& row) {
        SqlStatement& insert = Prepared(inserts_[table], "insert into fileindex", table, " values(?,?,?,?,?);");
        insert.Bind(1, row.id);
        insert.BindStatic(2, rows.Name(row));
        insert.BindStatic(3, rows.Path(row));
        insert.Bind(4, RowBatch::Priority(row));
        insert.Bind(5, row.hidden ? 1 : 0);
        int rc = insert.Step();
        insert.Reset();
        return rc;
    }

    // SQLITE_ROW when a table holds the path, SQLITE_DONE when none does,
    // else what the failed lookup answered.
    int HoldsPath(int32_t id, std::string_view path) {
        for (int t = 0; t < kTableCount; ++t) {
            SqlStatement& lookup = Prepared(lookups_[t], "select 1 from fileindex", t, " where id=?1 and fullpath=?2;");
            lookup.Bind(1, id);
            lookup.BindStatic(2, path);
            int rc = lookup.Step();
            lookup.Reset();
            if (rc != SQLITE_DONE) return rc;
        }
        return SQLITE_DONE;
    }

    SqlStatement& Prepared(std::unique_ptr<SqlStatement>& slot, const char* head, int table, const char* tail) {
        if (!slot) slot = std::make_unique<SqlStatement>(db_, TableSql(head, table, tail).c_str());
        return *slot;
    }

    sqlite3* db_;
    std::unique_ptr<SqlStatement> inserts_[kTableCount];
    std::unique_ptr<SqlStatement> lookups_[kTableCount];
};

}  // namespace

// One batch: its statements and the table that takes its next row, which
// runs on over all the parts of the batch.
class BatchWriter {
public:
    explicit BatchWriter(sqlite3* db) : db_(db), statements_(db) {}
    ~BatchWriter() { SetCache(kIdleCacheKiB); }

    // Stores the first `count` rows in one transaction; `tables` gets the
    // table of each (-1 when none took it). False when it did not commit:
    // nothing of the part is then in the database, and so it is when the
    // part throws.
    bool StorePart(const RowBatch& rows, size_t count, int32_t& counter, std::vector<int8_t>& tables) {
        // A part touches the tables all over; a larger cache for it keeps it
        // from re-reading its own pages. It shrinks again at once to what the
        // next part needs, so that writers of several categories never hold
        // large caches together.
        int kept = KeptCacheKiB();
        SetCache(std::max(kPartCacheKiB, 2 * kept));
        bool committed = Transaction(rows, count, counter, tables);
        SetCache(KeptCacheKiB());
        return committed;
    }

    size_t RowsPerPart() const {
        size_t grown = table_ == kTableCount - 1 ? static_cast<size_t>(taken_) / 4 : 0;
        return std::min(std::max(grown, kRowsPerCommit), kMostRowsPerCommit);
    }

private:
    // After a full disk or an I/O error SQLite may have rolled the whole
    // transaction back: the rest of the part would then commit row by row,
    // outside it. So any answer but a stored or refused row ends the part,
    // and it goes back whole, to be stored again by a later pass.
    bool Transaction(const RowBatch& rows, size_t count, int32_t& counter, std::vector<int8_t>& tables) {
        if (ExecuteSql(db_, "begin immediate transaction;") != SQLITE_OK) return false;
        int table = table_, taken = taken_;
        int32_t counted = 0;
        bool committed = false;
        try {
            tables.resize(count);
            for (size_t i = 0; i < count; ++i) {
                int took = statements_.Store(table, rows, rows[i]);
                if (took == BatchStatements::kFailed || sqlite3_get_autocommit(db_) ||
                    (i % kRowsPerStopCheck == 0 && CFileIndex::Instance().stopRequested())) {
                    break;
                }
                tables[i] = static_cast<int8_t>(took);
                ++counter;
                ++counted;
                if (taken >= kRowsPerTable && table < kTableCount - 1) {
                    ++table;
                    taken = 0;
                } else {
                    ++taken;
                }
            }
            committed = counted == static_cast<int32_t>(count) && !sqlite3_get_autocommit(db_) &&
                        ExecuteSql(db_, "commit transaction;") == SQLITE_OK;
        } catch (...) {
            RollBack();
            counter -= counted;
            throw;
        }
        if (!committed) {
            RollBack();
            counter -= counted;
            return false;
        }
        table_ = table;
        taken_ = taken;
        return true;
    }

    // A failed commit can leave the transaction open; a failed statement
    // may already have ended it.
    void RollBack() {
        if (sqlite3_get_autocommit(db_)) return;
        int rc = ExecuteSql(db_, "rollback transaction;");
        if (rc != SQLITE_OK) DiagLog(L"file index|rollback failed: " + Utf8ToWide(sqlite3_errstr(rc)));
    }

    int KeptCacheKiB() const {
        size_t kib = static_cast<size_t>(taken_) * kIndexBytesPerRow / 1024;
        return std::max(kLeastCacheKiB, static_cast<int>(std::min<size_t>(kib, INT32_MAX / 2)));
    }

    void SetCache(int kib) { ExecuteSql(db_, ("pragma cache_size=-" + std::to_string(kib) + ";").c_str()); }

    sqlite3* db_;
    BatchStatements statements_;
    int table_ = 0;
    int taken_ = 0;  // rows the current table took before the next one
};

void NameHandOver::Add(NameTable* names, const RowBatch& rows, size_t count, const std::vector<int8_t>& tables) {
    if (!names) return;
    size_t built = 0;
    for (size_t i = 0; i < count && i < tables.size(); ++i) {
        if (tables[i] < 0) continue;
        Build(built++, tables[i], rows, rows[i]);
        if (built == kNameChunk) built = Hand(names, built);
    }
    Hand(names, built);
}

// The rows handed over are built in place: their texts keep their room from
// one chunk to the next.
void NameHandOver::Build(size_t at, int table, const RowBatch& rows, const RowBatch::Row& row) {
    if (at == named_.size()) named_.emplace_back();
    NameRow& name = named_[at];
    name.table = table;
    name.id = row.id;
    name.name.assign(rows.Name(row));
    name.path.assign(rows.Path(row));
    name.priority = RowBatch::Priority(row);
    name.hidden = row.hidden;
}

// 0, the number of rows built for the next chunk.
size_t NameHandOver::Hand(NameTable* names, size_t count) {
    if (count == 0) return 0;
    if (count == named_.size()) {
        names->Add(named_);
        return 0;
    }
    std::vector<NameRow> rest(std::make_move_iterator(named_.begin() + static_cast<ptrdiff_t>(count)),
                              std::make_move_iterator(named_.end()));
    named_.resize(count);
    names->Add(named_);
    for (NameRow& row : rest) named_.push_back(std::move(row));
    return 0;
}

int InsertRecords(sqlite3* db, std::deque<PendingEntry>& entries, std::vector<int>* hiddenFlags, int32_t& counter) {
    return CategoryWriter(db).Store(entries, hiddenFlags, counter);
}

CategoryWriter::CategoryWriter(sqlite3* db)
    : names_(CFileIndex::Instance().Names(db)), writer_(std::make_unique<BatchWriter>(db)) {}

CategoryWriter::~CategoryWriter() = default;

size_t CategoryWriter::RowsPerPart() const { return writer_->RowsPerPart(); }

bool CategoryWriter::StorePart(const RowBatch& rows, int32_t& counter, std::vector<int8_t>& tables) {
    return writer_->StorePart(rows, std::min(rows.size(), kMostRowsPerCommit), counter, tables);
}

int CategoryWriter::Store(RowBatch& rows, int32_t& counter) {
    std::vector<int8_t> tables;
    while (!rows.empty() && !CFileIndex::Instance().stopRequested()) {
        size_t count = std::min(rows.size(), writer_->RowsPerPart());
        if (!writer_->StorePart(rows, count, counter, tables)) break;
        handOver_.Add(names_, rows, count, tables);
        rows.DropFront(count);
    }
    return rows.empty() ? 0 : -1;
}

int CategoryWriter::Store(std::deque<PendingEntry>& entries, std::vector<int>* hiddenFlags, int32_t& counter) {
    RowBatch rows;
    for (size_t i = 0; i < entries.size(); ++i) {
        bool hidden = hiddenFlags && i < hiddenFlags->size() && (*hiddenFlags)[i] != 0;
        rows.Add(entries[i].path, entries[i].score, hidden);
    }
    size_t before = rows.size();
    int result = Store(rows, counter);
    size_t stored = before - rows.size();
    entries.erase(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(stored));
    if (hiddenFlags) {
        size_t flags = std::min(stored, hiddenFlags->size());
        hiddenFlags->erase(hiddenFlags->begin(), hiddenFlags->begin() + static_cast<ptrdiff_t>(flags));
    }
    return result;
}

// A delete on its own would be five transactions, each with its journal.
int DeleteRecord(sqlite3* db, const std::wstring& path) {
    std::vector<std::pair<int, int32_t>> gone;
    bool ok = ExecuteSql(db, "begin immediate transaction;") == SQLITE_OK &&
              ForEachRowOfPath(
                  db, path, "delete from fileindex", " where id=?2 and fullpath=?3 returning id;", [](SqlStatement&) {},
                  [&](int table, int32_t id, int64_t) { gone.emplace_back(table, id); }) &&
              ExecuteSql(db, "commit transaction;") == SQLITE_OK;
    if (!ok) {
        ExecuteSql(db, "rollback transaction;");
        return -1;
    }
    if (NameTable* names = CFileIndex::Instance().Names(db)) {
        for (const auto& [table, id] : gone) names->Remove(table, id);
    }
    return 0;
}

namespace {

// The priority of the rows of `path` changed by `tail` with `value` for its
// ?1, in one transaction; the names follow once it committed. False when the
// database did not take it now.
bool WritePriority(sqlite3* db, NameTable* names, const std::wstring& path, const char* tail, int64_t value) {
    if (ExecuteSql(db, "begin immediate transaction;") != SQLITE_OK) return false;
    std::vector<std::pair<int, int64_t>> raised;
    bool ok = ForEachRowOfPath(
        db, path, "update fileindex", tail, [value](SqlStatement& s) { s.Bind(1, value); },
        [&](int table, int32_t, int64_t priority) { raised.emplace_back(table, priority); });
    if (!ok || ExecuteSql(db, "commit transaction;") != SQLITE_OK) {
        ExecuteSql(db, "rollback transaction;");
        return false;
    }
    if (names) {
        int32_t id = PathId(path);
        for (const auto& [table, priority] : raised) names->SetPriority(table, id, priority);
    }
    return true;
}

constexpr char kRaiseSql[] = " set priority = priority + ?1 where id=?2 and fullpath=?3 returning priority;";
// The uses are the high half of the priority over a stored part that lies
// within 32 signed bits (negative for some names): rounding to the nearest
// use keeps that part as it was stored.
constexpr char kForgetSql[] =
    " set priority = priority - ((priority + 2147483648) >> 32) * ?1 where id=?2 and fullpath=?3 returning priority;";

// `uses` more for the rows of `path`.
bool WriteRaise(sqlite3* db, NameTable* names, const std::wstring& path, int uses) {
    return WritePriority(db, names, path, kRaiseSql, kOneUse * uses);
}

}  // namespace

int ForgetUsage(const std::wstring& category, const std::wstring& path) {
    if (path.empty()) return -1;
    CFileIndex& index = CFileIndex::Instance();
    sqlite3* db = index.WindowDatabase(category);
    if (!db) return -1;
    return WritePriority(db, index.Names(index.Database(category)), path, kForgetSql, kOneUse) ? 0 : -1;
}

// The window never waits for the worker: a database that the worker holds
// (or that a reader keeps from the commit) leaves the raise to the worker.
int RaisePriority(const std::wstring& category, const std::wstring& path) {
    if (path.empty()) return -1;
    CFileIndex& index = CFileIndex::Instance();
    sqlite3* db = index.WindowDatabase(category);
    if (!db) return 0;  // no such category: nothing to raise
    sqlite3_busy_timeout(db, 0);
    bool written = WriteRaise(db, index.Names(index.Database(category)), path, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // An entry kept already, or a category waiting for its repair, has the
    // worker come in its own time.
    if (!written && KeptRaises::Instance().Keep({category, path}) && !index.AwaitsRepair(category)) WakeWorker();
    return 0;
}

int WriteKeptRaises() {
    std::vector<KeptRaise> raises = KeptRaises::Instance().Take();
    if (raises.empty()) return 0;
    CFileIndex& index = CFileIndex::Instance();
    std::vector<KeptRaise> left;
    for (KeptRaise& raise : raises) {
        sqlite3* db = index.Database(raise.category);
        if (!db) continue;
        if (index.AwaitsRepair(raise.category) || !WriteRaise(db, index.Names(db), raise.path, raise.uses))
            left.push_back(std::move(raise));
    }
    bool all = left.empty();
    KeptRaises::Instance().PutBack(std::move(left));
    return all ? 0 : -1;
}

bool KeptRaisesToWrite() {
    const CFileIndex& index = CFileIndex::Instance();
    return KeptRaises::Instance().Any([&](const KeptRaise& raise) { return !index.AwaitsRepair(raise.category); });
}

int RefreshHiddenFlag(sqlite3* db, const std::wstring& path) {
    // A file that is gone reads as hidden: the failure value has every bit set.
    int hidden = (::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN) ? 1 : 0;
    NameTable* names = CFileIndex::Instance().Names(db);
    bool ok = ForEachRowOfPath(
        db, path, "update fileindex", " set filehide = ?1 where id=?2 and fullpath=?3 returning id;",
        [&](SqlStatement& s) { s.Bind(1, hidden); },
        [&](int table, int32_t id, int64_t) {
            if (names) names->SetHidden(table, id, hidden != 0);
        });
    return ok ? 0 : -1;
}
