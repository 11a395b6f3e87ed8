#include "fileindex/names/name_table.h"

#include <algorithm>
#include <new>

#include "fileindex/names/like_pattern.h"
#include "fileindex/names/name_scan.h"
#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/store/sql_statement.h"
#include "fileindex/names/top_rows.h"

namespace {

constexpr int kTableCount = 5;
// Rows read from the database between two takings of the lock while the
// names load: a search waits at most for one such chunk.
constexpr size_t kLoadChunk = 4096;
// Raises kept for rows not handed over yet: more than a batch's chunk of
// rows, which the worker hands over a few thousand at a time.
constexpr size_t kEarlyRaisesKept = 16384;
// What one entry of a node-based map costs, roughly, for the figures.
constexpr size_t kMapEntryBytes = 32;
constexpr size_t kRecentFolders = 1024;

uint64_t RowKey(int table, int32_t id) { return (uint64_t(uint32_t(table)) << 32) | uint32_t(id); }

void FoldAppend(std::string& out, std::string_view text) {
    size_t begin = out.size();
    out.append(text.substr(0, text.find('\0')));
    for (size_t i = begin; i < out.size(); ++i) {
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    out.push_back('\0');
}

std::string_view ZeroEnded(const std::string& buffer, size_t offset) {
    return std::string_view(buffer.c_str() + offset);
}

// Empties `held` and gives its memory back, without allocating.
template <typename Held>
void Release(Held& held) {
    Held().swap(held);
}

}  // namespace

struct NameTable::Extent {
    size_t rows;
    size_t names;
    size_t folders;
    uint32_t stored;
};

NameTable::~NameTable() {
    if (orderer_.joinable()) orderer_.join();
}

// Empty buckets mark a table never cleared: they are sized last.
void NameTable::Clear() {
    ++changes_;
    nextStored_ = 0;
    tableStart_ = {};
    orderedEnd_ = 0;
    Release(moved_);
    ++generation_;
    Release(names_);
    Release(folders_);
    codec_ = FolderCodec();
    answers_.Clear();
    Release(rows_);
    Release(marks_);
    Release(letters_);
    Release(bigPriorities_);
    Release(blocks_);
    Release(buckets_);
    bucketsTaken_ = 0;
    dead_ = 0;
    recentFolders_.assign(kRecentFolders, 0);
    buckets_.assign(1024, kEmptyBucket);
}

namespace {

// How many rows the five tables hold, so that the load sizes everything once.
size_t StoredRows(sqlite3* db) {
    size_t total = 0;
    for (int t = 0; t < kTableCount; ++t) {
        std::string sql = "select count(*) from fileindex" + std::to_string(t) + ";";
        SqlStatement count(db, sql.c_str());
        if (count.valid() && count.Step() == SQLITE_ROW) total += static_cast<size_t>(count.ColumnInt64(0));
    }
    return total;
}

}  // namespace

void NameTable::Load(sqlite3* db) {
    size_t expected = StoredRows(db);
    try {
        {
            std::lock_guard<std::mutex> hold(lock_);
            Clear();
            loading_ = true;
            rows_.reserve(expected);
            marks_.reserve(expected);
            letters_.reserve(expected);
            Reindex(expected * 5 / 4 + 1024);
        }
        std::vector<NameRow> chunk;
        for (int t = 0; t < kTableCount; ++t) {
            std::string sql = "select id,filename,fullpath,priority,filehide from fileindex" + std::to_string(t) + ";";
            SqlStatement rows(db, sql.c_str());
            while (rows.valid() && rows.Step() == SQLITE_ROW) {
                sqlite3_stmt* row = rows.get();
                // A row without a name matches no LIKE; only filehide 0 counts as shown.
                if (sqlite3_column_type(row, 1) == SQLITE_NULL) continue;
                bool hidden = sqlite3_column_type(row, 4) == SQLITE_NULL || sqlite3_column_int64(row, 4) != 0;
                chunk.push_back(NameRow{t, static_cast<int32_t>(sqlite3_column_int64(row, 0)), rows.ColumnText(1),
                                        rows.ColumnText(2), sqlite3_column_int64(row, 3), hidden});
                if (chunk.size() == kLoadChunk) {
                    Add(chunk);
                    chunk.clear();
                }
            }
        }
        Add(chunk);
    } catch (...) {
        // Part of the rows would answer as if they were all of them.
        std::lock_guard<std::mutex> hold(lock_);
        loading_ = false;
        Clear();
        throw;
    }
    ShrinkText(names_);
    ShrinkText(folders_);
    {
        std::lock_guard<std::mutex> hold(lock_);
        loading_ = false;
    }
    RequestOrder();
}

void NameTable::Add(const std::vector<NameRow>& rows) {
    GrowFor(rows);
    std::lock_guard<std::mutex> hold(lock_);
    ++changes_;
    Reserve(rows.size());
    const Extent before{rows_.size(), names_.size(), folders_.size(), nextStored_};
    try {
        for (const NameRow& row : rows) AddLocked(row);
    } catch (...) {
        CutBack(before);
        throw;
    }
    // Raises that waited for these rows are spent once all of them are in.
    if (earlyRaises_.empty()) return;
    for (size_t at = before.rows; at < rows_.size(); ++at)
        earlyRaises_.erase(RowKey(marks_[at] & kTableBits, rows_[at].id));
}

// The rows of a failed batch go, with their texts, priorities kept aside,
// folder codes met lately and buckets; a block's highest priority may stay
// above its rows'. Nothing here allocates. Tokens new to the folder codec
// stay in its dictionary, unused.
void NameTable::CutBack(const Extent& before) {
    for (size_t at = before.rows; at <= rows_.size(); ++at) bigPriorities_.erase(static_cast<uint32_t>(at));
    rows_.resize(before.rows);
    marks_.resize(before.rows);
    letters_.resize(before.rows);
    names_.resize(before.names);
    folders_.resize(before.folders);
    nextStored_ = before.stored;
    for (uint32_t& recent : recentFolders_) {
        if (recent > before.folders) recent = 0;
    }
    std::fill(buckets_.begin(), buckets_.end(), kEmptyBucket);
    IndexEveryRow();
}

// Growing doubles the buckets, so that a large batch handed over in chunks
// indexes its rows a few times at most.
void NameTable::Reserve(size_t more) {
    if (buckets_.empty()) Clear();
    if ((bucketsTaken_ + more) * 5 > buckets_.size() * 4)
        Reindex(std::max((rows_.size() - dead_ + more) * 5 / 4, buckets_.size() * 2));
}

void NameTable::AddLocked(const NameRow& row) {
    if (buckets_.empty()) Clear();
    if (FindRow(row.table, row.id) >= 0) return;
    Row stored{static_cast<uint32_t>(names_.size()), 0, row.id, nextStored_++, 0};
    uint8_t mark = static_cast<uint8_t>((row.table & kTableBits) | kAlive | (row.hidden ? kHidden : 0));
    FoldAppend(names_, row.name);
    // The path is the folder followed by the name, except in rows whose two
    // columns disagree; those keep the whole path.
    std::string_view name = row.name;
    std::string_view path = row.path;
    bool split = path.size() >= name.size() && path.substr(path.size() - name.size()) == name &&
                 ZeroEnded(names_, stored.name) == name;
    stored.folder = StoreFolder(split ? path.substr(0, path.size() - name.size()) : path);
    if (!split) mark |= kWholePath;
    rows_.push_back(stored);
    marks_.push_back(mark);
    letters_.push_back(LettersOf(ZeroEnded(names_, stored.name)));
    uint32_t at = static_cast<uint32_t>(rows_.size() - 1);
    SetPriorityOf(at, ArrivingPriority(row.table, row.id, row.priority));
    IndexRow(at);
}

// The raise that waited for this row, when higher; Add spends it.
int64_t NameTable::ArrivingPriority(int table, int32_t id, int64_t priority) const {
    if (earlyRaises_.empty()) return priority;
    auto it = earlyRaises_.find(RowKey(table, id));
    return it == earlyRaises_.end() ? priority : std::max(priority, it->second);
}

void NameTable::Remove(int table, int32_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    ++changes_;
    // A raise that waited for this row died with it.
    earlyRaises_.erase(RowKey(table, id));
    if (buckets_.empty()) return;
    for (size_t b = BucketIn(buckets_.size(), table, id);; b = b + 1 == buckets_.size() ? 0 : b + 1) {
        uint32_t at = buckets_[b];
        if (at == kEmptyBucket) return;
        if (at != kRemovedBucket && rows_[at].id == id && (marks_[at] & kTableBits) == table) {
            NoteChange(at);
            marks_[at] &= static_cast<uint8_t>(~kAlive);
            if (rows_[at].priority == kPriorityAside) bigPriorities_.erase(at);
            buckets_[b] = kRemovedBucket;
            ++dead_;
            // Without memory for the copy the removed rows stay a while longer.
            try {
                CompactIfSparse();
            } catch (const std::bad_alloc&) {
            }
            return;
        }
    }
}

void NameTable::SetPriority(int table, int32_t id, int64_t priority) {
    std::lock_guard<std::mutex> hold(lock_);
    ++changes_;
    int64_t row = FindRow(table, id);
    if (row >= 0) {
        SetPriorityOf(static_cast<uint32_t>(row), priority);
        return;
    }
    auto [raise, fresh] = earlyRaises_.emplace(RowKey(table, id), priority);
    if (!fresh) {
        raise->second = std::max(raise->second, priority);
    } else if (earlyRaises_.size() > kEarlyRaisesKept) {
        auto dropped = earlyRaises_.begin();
        earlyRaises_.erase(dropped == raise ? std::next(dropped) : dropped);
    }
}

void NameTable::SetHidden(int table, int32_t id, bool hidden) {
    std::lock_guard<std::mutex> hold(lock_);
    ++changes_;
    int64_t row = FindRow(table, id);
    if (row < 0) return;
    NoteChange(static_cast<uint32_t>(row));
    uint8_t& mark = marks_[static_cast<size_t>(row)];
    mark = static_cast<uint8_t>(hidden ? (mark | kHidden) : (mark & ~kHidden));
}

bool NameTable::StoredPriority(int32_t id, std::string_view path, int64_t& priority) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (int t = 0; t < kTables; ++t) {
        int64_t row = FindRow(t, id);
        if (row >= 0 && PathOf(static_cast<uint32_t>(row)) == path) {
            priority = PriorityOf(static_cast<uint32_t>(row));
            return true;
        }
    }
    return false;
}

size_t NameTable::rows() const {
    std::lock_guard<std::mutex> hold(lock_);
    return rows_.size() - dead_;
}

size_t NameTable::pinyinBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return letters_.capacity() * sizeof(RowLetters);
}

size_t NameTable::bytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return names_.capacity() + folders_.capacity() + codec_.bytes() + rows_.capacity() * sizeof(Row) +
           marks_.capacity() + letters_.capacity() * sizeof(RowLetters) + buckets_.capacity() * sizeof(uint32_t) +
           recentFolders_.capacity() * sizeof(uint32_t) + code_.capacity() +
           (bigPriorities_.size() + earlyRaises_.size()) * kMapEntryBytes + moved_.capacity() * sizeof(uint32_t) +
           found_.rows.capacity() * sizeof(uint32_t) + answers_.bytes();
}
