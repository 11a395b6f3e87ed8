#pragma once
// Writing the rows of the category databases: batches in committed parts,
// removals, priority raises and hidden flags, each followed by the names in
// memory.

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fileindex/names/name_table.h"
#include "fileindex/store/category_database.h"
#include "fileindex/schedule/pending_entry.h"
#include "fileindex/store/row_batch.h"

// Stores the entries, consumed from the front as their transactions commit;
// hidden flags, when given, are one per entry in the same order and are
// consumed with them. A long batch commits in bounded parts and ends at a
// part's boundary when the index is asked to stop. 0 when every entry was
// stored; -1 when entries are left: a commit failed (their rows are not in
// the database) or the index is stopping.
int InsertRecords(sqlite3* db, std::deque<PendingEntry>& entries, std::vector<int>* hiddenFlags, int32_t& counter);

class BatchWriter;

// Rows that a category database has committed, handed to its names in memory
// in chunks, so that a long batch is never held twice.
class NameHandOver {
public:
    // The first `count` rows; `tables` says where each went (-1: nowhere).
    void Add(NameTable* names, const RowBatch& rows, size_t count, const std::vector<int8_t>& tables);

private:
    void Build(size_t at, int table, const RowBatch& rows, const RowBatch::Row& row);
    size_t Hand(NameTable* names, size_t count);

    std::vector<NameRow> named_;
};

// One category's rows of a whole pass, handed over in as many calls as the
// pass likes: the tables take them as if they had come in one call to
// InsertRecords, whose contract each call keeps.
class CategoryWriter {
public:
    explicit CategoryWriter(sqlite3* db);
    ~CategoryWriter();
    CategoryWriter(const CategoryWriter&) = delete;
    CategoryWriter& operator=(const CategoryWriter&) = delete;

    // Rows leave the batch from its front as their parts commit, and reach
    // the names in memory once committed.
    int Store(RowBatch& rows, int32_t& counter);
    int Store(std::deque<PendingEntry>& entries, std::vector<int>* hiddenFlags, int32_t& counter);
    // The first rows of the batch, at most as many as the largest part, in
    // one transaction; the names are left to the caller, who hands them over
    // with `tables`. False when the part did not commit.
    bool StorePart(const RowBatch& rows, int32_t& counter, std::vector<int8_t>& tables);
    // The rows the next commit should take: more as the last table grows.
    size_t RowsPerPart() const;

private:
    NameTable* names_;
    std::unique_ptr<BatchWriter> writer_;
    NameHandOver handOver_;
};
// -1 when the database did not take the removal (busy, full, failing): the
// rows are then as they were, and the caller tries again later.
int DeleteRecord(sqlite3* db, const std::wstring& path);
// One more use of the entry: its priority rises by 2^32, on the window
// thread's own connection, without waiting for the worker; a raise the
// database does not take at once is kept for WriteKeptRaises. -1 only for an
// empty path.
int RaisePriority(const std::wstring& category, const std::wstring& path);
// "清除使用记录": the entry's uses go back to none, the rest of its priority
// as it was stored. Waits for the database as long as the worker would; -1
// for an empty path, an unknown category or a database that did not take it.
int ForgetUsage(const std::wstring& category, const std::wstring& path);
// On the worker: writes the raises the window kept. -1 when some are still
// kept for a later call; those of a category that waits for its repair are
// not tried before it.
int WriteKeptRaises();
// True when a kept raise could be written now: its category does not wait
// for a repair.
bool KeptRaisesToWrite();
// The same as DeleteRecord for the hidden flag, read from the file now; -1
// when a table did not take it.
int RefreshHiddenFlag(sqlite3* db, const std::wstring& path);
