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
#include <utility>
#include <vector>

#include "fileindex/names/folder_codec.h"
#include "fileindex/names/match_grade.h"
#include "fileindex/names/name_hit.h"
#include "fileindex/names/recent_answers.h"
#include "fileindex/names/row_letters.h"

class FuzzyKeyword;
class KeywordFilters;
class PinyinKeyword;
class RowScreens;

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
    // waits at most for one chunk, never for the whole load. A load that
    // runs out of memory leaves no rows, as a new table, and throws.
    void Load(sqlite3* db);
    // Rows the database has just stored; each (table, id) is new. All of
    // them are added or, when memory runs out, none, and it throws.
    void Add(const std::vector<NameRow>& rows);
    void Remove(int table, int32_t id);
    // The priority the database now holds for a row, whichever thread wrote
    // it. A row that is stored but not handed over yet (by Add or Load) gets
    // it when it arrives, unless it arrives with a higher one: priorities of
    // a stored row only grow.
    void SetPriority(int table, int32_t id, int64_t priority);
    void SetHidden(int table, int32_t id, bool hidden);
    // The priority of the row of any table holding this full path (UTF-8,
    // folded) under its id; false when no row holds it.
    bool StoredPriority(int32_t id, std::string_view path, int64_t& priority) const;

    // The rows whose name is LIKE "keyword%" (prefix) or "%keyword%", the
    // keyword's "%" and "_" being wildcards; hidden rows only with
    // showHidden. Of each table at most perTable rows, highest priority
    // first and, among equal priorities, the row stored first; tables in
    // order.
    // With `pinyin`, names whose readings spell it match as well; in each
    // table they come after the literal matches of equal priority.
    // With `fuzzy` (not for prefix searches), every forgiving way of it
    // instead, and when nothing matched in any table, the slips; each hit
    // carries its grade, and at equal priority the better grade comes first.
    // Once many rows were stored or raised since the rows were last put in
    // order of priority, the search has them put in order again on a
    // thread of its own.
    // With `filters`, only the rows they keep; the keyword is then their
    // other words. Such a search is not kept for the next keystroke.
    std::vector<NameHit> Find(std::string_view keyword, bool prefix, bool showHidden, size_t perTable,
                              const PinyinKeyword* pinyin = nullptr, const FuzzyKeyword* fuzzy = nullptr,
                              const KeywordFilters* filters = nullptr);
    // Puts every row in order now, waiting for an ordering under way: for
    // tests and benchmarks, from one thread.
    void SettleOrder();
    // Drops the answers kept for keywords asked again: for benchmarks that
    // time the search itself.
    void ForgetAnswers();
    // Helper threads that share the long readings of a search; they must
    // outlive the table. Without them every search reads on its own thread.
    void ShareReadingsWith(RowScreens* screens) { screens_ = screens; }

    size_t rows() const;
    // Memory held, for the benchmark's figures.
    size_t bytes() const;
    // Of that, what the quick tests of pinyin and forgiving matching need:
    // the letter masks of a row.
    size_t pinyinBytes() const;

private:
    static constexpr int kTables = 5;
    // The mark byte of a row: its table in the low bits, then its state.
    // kMoved: its priority changed since the rows were put in order.
    // Bit 7 is free for a later mark of a name (its script, say).
    enum : uint8_t { kTableBits = 7, kAlive = 8, kHidden = 16, kWholePath = 32, kMoved = 64 };
    // Most rows hold a priority at or near 100000 (a file stored with score
    // 0), kept in 16 bits as its distance from that; the others (files the
    // user opened, recent items) are kept aside, and this value in
    // Row::priority points there.
    static constexpr int64_t kPriorityBase = 100000;
    static constexpr int16_t kPriorityAside = INT16_MIN;
#pragma pack(push, 2)
    struct Row {
        uint32_t name;    // offset in names_
        uint32_t folder;  // offset in folders_ of the folder's code, or the whole path's with kWholePath
        int32_t id;
        // When the row was stored, counted from the load: among equal
        // priorities the row stored first wins, wherever the order put it.
        uint32_t stored;
        int16_t priority;
    };
#pragma pack(pop)
    // A block of rows: the highest priority of each table's rows in it.
    struct Block {
        std::array<int64_t, kTables> top{};
        uint8_t tables = 0;  // a bit for each table with rows in the block
    };
    // Everything that a renumbering of the rows replaces (name_order.cpp).
    struct Renumbered;

    // Back to an empty table, its memory released.
    void Clear();
    // Room for `more` rows in the bucket array, so that it grows once.
    void Reserve(size_t more);
    // The arrays that adding `rows` would grow, grown before the lock
    // (name_growth.cpp).
    struct Growth;
    void GrowFor(const std::vector<NameRow>& rows);
    // `text` (names_ or folders_) without room to spare.
    void ShrinkText(std::string& text);
    void AddLocked(const NameRow& row);
    // Where the rows ended before a batch: a batch that fails part way is
    // cut back to it.
    struct Extent;
    void CutBack(const Extent& before);
    int64_t ArrivingPriority(int table, int32_t id, int64_t priority) const;

    // The rows as stored (name_rows.cpp), which the ordering, the growth and
    // the searches build on.
    int64_t PriorityOf(uint32_t row) const;
    void SetPriorityOf(uint32_t row, int64_t priority);
    // Row `at` of `rows` (whose aside values are `aside`) gets `priority`.
    static void PutPriority(std::vector<Row>& rows, uint32_t at, int64_t priority,
                            std::unordered_map<uint32_t, int64_t>& aside);
    void NoteBlockPriority(uint32_t row, int64_t priority);
    static void NoteBlock(std::vector<Block>& blocks, unsigned table, uint32_t row, int64_t priority);
    // Whether table t has rows in a block, and their highest priority or more.
    bool BlockHolds(size_t block, size_t t, int64_t& top) const {
        top = block < blocks_.size() ? blocks_[block].top[t] : INT64_MAX;
        return block >= blocks_.size() || (blocks_[block].tables >> t & 1);
    }
    uint32_t StoreFolder(std::string_view folder);
    std::string PathOf(uint32_t row) const;
    // The rows' names lie in names_ in row order, each ended by a zero byte
    // it never holds: a name ends where the next one begins.
    std::string_view NameOf(uint32_t row) const {
        size_t end = row + 1 < rows_.size() ? rows_[row + 1].name : names_.size();
        return std::string_view(names_.data() + rows_[row].name, end - rows_[row].name - 1);
    }
    // A reading in row order asks for the rows ahead of it: it reads only
    // the rows whose letters pass, too far apart for the processor to see a
    // pattern, and each would wait for its row.
    void PrefetchAhead(uint32_t row) const {
        if (row + kRowsAhead < rows_.size()) __builtin_prefetch(&rows_[row + kRowsAhead]);
    }
    static constexpr uint32_t kRowsAhead = 32;
    // Rows whose marks or priority change while an ordering copies them.
    void NoteChange(uint32_t row);
    void MarkMoved(uint32_t row);

    // The searches (name_search.cpp). Each table's ordered rows are read
    // from the highest priority down and the reading stops once the table
    // holds its rows; the rows stored or moved since are read in full.
    struct Search;
    template <typename Accept>
    void Collect(const Search& search, uint32_t from, uint32_t to, Accept accept) const;
    void FindLiteral(Search& search) const;
    template <typename May, typename Match>
    void FindSpelt(Search& search, May may, Match match, bool shareable) const;
    template <typename Screen, typename Take>
    uint32_t ReadInPieces(Search& search, uint32_t from, uint32_t end, size_t wanted, Screen screen, Take take) const;
    void FindOthers(Search& search) const;
    void FindSlips(Search& search) const;
    // A forgiving keyword typed on from the last one (same settings, no row
    // changed since) can only match rows that the last one matched. When
    // that search read every row that could match, it is answered from
    // those rows alone; otherwise, of the rows that search read, only those
    // it matched are read again.
    bool TypedOn(const Search& search) const;
    // The search itself, under the lock; Find answers from answers_ where it can.
    std::vector<NameHit> FindLocked(Search& search);
    static int WaysOf(const PinyinKeyword* pinyin, const FuzzyKeyword* fuzzy);
    void FindAmong(Search& search, std::vector<uint32_t>& found) const;
    std::pair<const uint32_t*, const uint32_t*> FoundBefore(size_t table) const;
    void KeepFound(const Search& search, std::vector<uint32_t>& found);
    MatchGrade GradeOf(const Search& search, uint32_t row, bool literal) const;
    uint32_t HeldWords(Search& search, uint32_t row, bool inOrder) const;
    bool NameHolds(uint32_t row, const Search& search) const;
    bool Visible(uint32_t row, bool showHidden) const;
    bool Visible(uint32_t row, const Search& search) const;
    // The row against the filter words (name_filter.cpp). Any thread of one
    // search, `serial`, may ask: each keeps the verdict of the last folder
    // it met, as most rows in a row follow their folder's first.
    bool FilterKeeps(uint32_t row, const KeywordFilters& filters, uint64_t serial) const;
    uint32_t RowAt(uint32_t from, size_t at) const;

    // The order of rows by priority (name_order.cpp): made on a thread of
    // its own once the rows stored or moved since outnumber a share of the
    // ordered ones, and not while the names load; the arrays are copied in
    // the new order outside the lock and put in place at once.
    bool OrderIsStale() const;
    void RequestOrder();
    void RebuildOrder();
    void Install(Renumbered& next, uint32_t end);
    void Adopt(Renumbered& next, uint32_t ordered);
    void TakeOver(Renumbered& next, uint32_t k, uint32_t old) const;
    void CompactIfSparse();

    // Open addressing from (table, id) to a row number (name_rows.cpp).
    static constexpr uint32_t kEmptyBucket = 0xFFFFFFFFu;
    static constexpr uint32_t kRemovedBucket = 0xFFFFFFFEu;
    static size_t BucketIn(size_t buckets, int table, int32_t id);
    static void IndexIn(std::vector<uint32_t>& buckets, int table, int32_t id, uint32_t row);
    int64_t FindRow(int table, int32_t id) const;
    void IndexRow(uint32_t row);
    void Reindex(size_t capacity);
    void IndexEveryRow();

    mutable std::mutex lock_;
    std::string names_;    // each name followed by a zero byte, in row order
    std::string folders_;  // folder codes of codec_
    FolderCodec codec_;
    std::vector<Row> rows_;
    std::vector<uint8_t> marks_;
    std::vector<RowLetters> letters_;
    std::unordered_map<uint32_t, int64_t> bigPriorities_;
    std::vector<uint32_t> buckets_;
    size_t bucketsTaken_ = 0;  // living and removed entries
    size_t dead_ = 0;
    // The folders stored last, by a hash of their code: a scan stores the
    // files of a folder close together, and those share one code.
    std::vector<uint32_t> recentFolders_;
    std::string code_;  // scratch for StoreFolder
    uint32_t nextStored_ = 0;
    // Raises of rows not handed over yet, by (table, id).
    std::unordered_map<uint64_t, int64_t> earlyRaises_;

    // Rows below orderedEnd_ are grouped by table, table t from
    // tableStart_[t] to tableStart_[t + 1], each table's by priority from the
    // highest and, at equal priority, in the order they were stored. Rows
    // from orderedEnd_ on were stored since; rows whose priority changed
    // since are marked kMoved and listed in moved_.
    std::array<uint32_t, kTables + 1> tableStart_{};
    uint32_t orderedEnd_ = 0;
    // Per block of kBlockRows rows, the highest priority of each table's rows
    // in it, or more (a lowered or removed row leaves it as it was): a pass
    // over the rows stored since skips the blocks none of whose rows could
    // enter, as they were stored in row order.
    static constexpr uint32_t kBlockRows = 4096;
    std::vector<Block> blocks_;
    std::vector<uint32_t> moved_;
    bool loading_ = false;
    // Raised by every renumbering; an ordering begun before it is dropped.
    uint64_t generation_ = 0;
    bool ordering_ = false;
    std::vector<uint32_t> changedWhileOrdering_;
    // Raised by every write to the rows (their names, marks and priorities)
    // and by every renumbering.
    uint64_t changes_ = 0;
    // Every row that the last forgiving search matched without a slip,
    // when it read all rows that could (complete); otherwise those of each
    // table's ordered rows before readTo, in row order.
    struct Found {
        bool complete = false;
        std::array<uint32_t, kTables> readTo{};
        std::string key;
        bool pinyin = false;
        bool initials = false;
        int spelling = 0;  // PinyinSpelling::code
        bool showHidden = false;
        size_t perTable = 0;
        uint64_t changes = 0;
        std::vector<uint32_t> rows;
    };
    Found found_;
    RecentAnswers answers_;
    RowScreens* screens_ = nullptr;
    std::thread orderer_;
};
