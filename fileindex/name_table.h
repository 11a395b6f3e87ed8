#pragma once
// The rows of one category kept in memory so that a keystroke never scans
// the tables: every row's file name (folded as LIKE compares), full path,
// table, id, priority and hidden flag. The category database stays the
// record; the table follows each write that the database accepted.

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct NameHit {
    int table;
    int32_t id;
    int64_t priority;
    std::string path;  // the fullpath column, UTF-8
};

// A row as the database stored it.
struct NameRow {
    int table;
    int32_t id;
    std::string name;  // the filename column
    std::string path;  // the fullpath column
    int64_t priority;
    bool hidden;
};

class NameTable {
public:
    // Replaces the contents with every row of the five tables. The rows
    // arrive in chunks: meanwhile Find answers from those already read and
    // waits at most for one chunk, never for the whole load.
    void Load(sqlite3* db);
    // Rows the database has just stored; each (table, id) is new.
    void Add(const std::vector<NameRow>& rows);
    void Remove(int table, int32_t id);
    // The priority the database now holds for a row, whichever thread wrote
    // it. A row that is stored but not handed over yet (by Add or Load) gets
    // it when it arrives, unless it arrives with a higher one: priorities of
    // a stored row only grow.
    void SetPriority(int table, int32_t id, int64_t priority);
    void SetHidden(int table, int32_t id, bool hidden);

    // The rows whose name is LIKE "keyword%" (prefix) or "%keyword%", the
    // keyword's "%" and "_" being wildcards; hidden rows only with
    // showHidden. Of each table at most perTable rows, highest priority
    // first and, among equal priorities, the row stored first; tables in
    // order.
    std::vector<NameHit> Find(std::string_view keyword, bool prefix, bool showHidden, size_t perTable) const;

    size_t rows() const;
    // Memory held, for the benchmark's figures.
    size_t bytes() const;

private:
    enum : uint8_t { kAlive = 1, kHidden = 2, kWholePath = 4 };
    struct Slot {
        uint32_t name;    // offset in names_
        uint32_t folder;  // offset in folders_: the folder part of the path, or all of it with kWholePath
        int32_t id;
        uint8_t table;
        uint8_t flags;
        int64_t priority;
    };

    void Clear();
    // The priority a row arrives with, lifted by a raise that came first.
    int64_t ArrivingPriority(int table, int32_t id, int64_t priority);
    // Room for `more` rows in the bucket array, so that it grows once.
    void Reserve(size_t more);
    void AddLocked(int table, int32_t id, std::string_view name, std::string_view path, int64_t priority,
                   bool hidden);
    Slot* FindSlot(int table, int32_t id);
    size_t SlotAt(size_t from, size_t at) const;
    std::string_view NameOf(size_t slot) const;
    std::string PathOf(const Slot& slot) const;
    uint32_t StoreFolder(std::string_view folder);
    void CompactIfSparse();
    template <typename Accept>
    void Collect(std::string_view keyword, bool prefix, Accept accept) const;

    // Open addressing from (table, id) to a slot index.
    size_t Bucket(int table, int32_t id) const;
    void IndexSlot(uint32_t slot);
    void Reindex(size_t capacity);

    mutable std::mutex lock_;
    // Raises of rows not handed over yet, by (table, id).
    std::unordered_map<uint64_t, int64_t> earlyRaises_;
    std::string names_;    // each name followed by a zero byte, in slot order
    std::string folders_;  // folders, each followed by a zero byte; runs of rows share one
    uint32_t lastFolder_ = 0;
    std::vector<Slot> slots_;
    std::vector<uint32_t> buckets_;
    size_t bucketsTaken_ = 0;  // living and removed entries
    size_t dead_ = 0;
};
