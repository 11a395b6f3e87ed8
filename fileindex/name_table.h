#pragma once
// The rows of one category kept in memory so that a keystroke never scans
// the tables: every row's file name (folded as LIKE compares), full path,
// table, id, priority and hidden flag. The category database stays the
// record; the table follows each write that the database accepted.

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fileindex/folder_codec.h"

class PinyinKeyword;

struct NameHit {
    int table;
    int32_t id;
    int64_t priority;
    std::string path;  // the fullpath column, UTF-8
    bool literal = true;  // the name holds the keyword, not only its readings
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
    NameTable() = default;
    ~NameTable();
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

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
    // With `pinyin`, names whose readings spell it match as well; in each
    // table they come after the literal matches of equal priority.
    // Rows stored or raised since the rows were put in order by priority
    // are looked at one by one; once they are many, the search has the
    // order made again in the background.
    std::vector<NameHit> Find(std::string_view keyword, bool prefix, bool showHidden, size_t perTable,
                              const PinyinKeyword* pinyin = nullptr);
    // Puts every row in order now, waiting for an ordering under way: for
    // tests and benchmarks, from one thread.
    void SettleOrder();

    size_t rows() const;
    // Memory held, for the benchmark's figures.
    size_t bytes() const;
    // Of that, what pinyin matching needs: the letter masks, and the rows'
    // order by priority that lets its pass stop early.
    size_t pinyinBytes() const;

private:
    static constexpr int kTables = 5;
    // The mark byte of a row: its table in the low bits, then its state.
    // kMoved: its priority changed since the rows were put in order.
    // Bit 7 is free for a later mark of a name (its script, say).
    enum : uint8_t { kTableBits = 7, kAlive = 8, kHidden = 16, kWholePath = 32, kMoved = 64 };
    // Priorities that do not fit 32 bits (files the user opened) are kept
    // aside; this value in Row::priority points there.
    static constexpr int32_t kPriorityAside = INT32_MIN;
    struct Row {
        uint32_t name;    // offset in names_
        uint32_t folder;  // offset in folders_ of the folder's code, or the whole path's with kWholePath
        int32_t id;
        int32_t priority;
    };

    void Clear();
    // Room for `more` rows in the bucket array, so that it grows once.
    void Reserve(size_t more);
    void AddLocked(const NameRow& row);
    int64_t ArrivingPriority(int table, int32_t id, int64_t priority);
    int64_t PriorityOf(uint32_t row) const;
    void SetPriorityOf(uint32_t row, int64_t priority);
    uint32_t StoreFolder(std::string_view folder);
    std::string PathOf(uint32_t row) const;
    void CompactIfSparse();
    uint32_t RowAt(uint32_t from, size_t at) const;

    // The searches (name_search.cpp). A search first walks each table's
    // rows in order of priority and stops once it holds its rows; a walk
    // that finds too few on its way gives up for the pass over every row.
    struct Search;
    template <typename Accept>
    void Collect(std::string_view key, bool prefix, uint32_t from, Accept accept) const;
    template <typename Wanted, typename Accept>
    void CollectPinyin(const PinyinKeyword& pinyin, bool prefix, uint32_t from, Wanted wanted, Accept accept) const;
    bool FindLiteralByWalking(Search& search) const;
    void FindLiteral(Search& search) const;
    bool FindPinyinByWalking(Search& search, const std::vector<int64_t>& above,
                             const std::vector<bool>& bounded) const;
    void FindPinyin(Search& search) const;
    bool NameHolds(uint32_t row, const Search& search) const;
    bool Visible(uint32_t row, bool showHidden) const;

    // The order of rows by priority: made again on a thread of its own,
    // from a snapshot, once the rows added or moved since outnumber a share
    // of the ordered ones, and not while the names load.
    bool OrderIsStale() const;
    void RequestOrder();
    void RebuildOrder();
    void MarkMoved(uint32_t row);
    size_t OrderBytes() const;

    // Open addressing from (table, id) to a row number.
    size_t Bucket(int table, int32_t id) const;
    int64_t FindRow(int table, int32_t id) const;
    void IndexRow(uint32_t row);
    void Reindex(size_t capacity);

    mutable std::mutex lock_;
    std::string names_;    // each name followed by a zero byte, in row order
    std::string folders_;  // folder codes of codec_
    FolderCodec codec_;
    std::vector<Row> rows_;
    std::vector<uint8_t> marks_;
    std::vector<uint32_t> readingLetters_;  // per row, for pinyin matching: 0 for names without Chinese
    std::unordered_map<uint32_t, int64_t> bigPriorities_;
    std::vector<uint32_t> buckets_;
    size_t bucketsTaken_ = 0;  // living and removed entries
    size_t dead_ = 0;
    // The folders stored last, by a hash of their code: a scan stores the
    // files of a folder close together, and those share one code.
    std::vector<uint32_t> recentFolders_;
    std::string code_;  // scratch for StoreFolder
    // Raises of rows not handed over yet, by (table, id).
    std::unordered_map<uint64_t, int64_t> earlyRaises_;

    // Per table, its rows below orderedEnd_ (as they were when ordered) by
    // priority from the highest and, at equal priority, by row number. Rows
    // from orderedEnd_ on and the rows of moved_ are looked at on their own.
    std::array<std::vector<uint32_t>, kTables> order_;
    uint32_t orderedEnd_ = 0;
    std::vector<uint32_t> moved_;
    bool loading_ = false;
    // Raised by every change that renumbers the rows; an order built from an
    // older snapshot is dropped.
    uint64_t generation_ = 0;
    bool rebuilding_ = false;
    std::vector<uint32_t> movedWhileOrdering_;
    std::thread rebuilder_;
};
