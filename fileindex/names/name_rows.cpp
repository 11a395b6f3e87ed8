// The rows of the names in memory as stored: priorities in their two forms,
// each block's highest priority, the hash from (table, id) to a row, folder
// codes and paths, and the marks of rows that changed since the order was
// made. Everything else of the table is built on these.
#include "fileindex/names/name_table.h"

#include <algorithm>

#include "fileindex/names/byte_hash.h"

namespace {

uint64_t RowKey(int table, int32_t id) { return (uint64_t(uint32_t(table)) << 32) | uint32_t(id); }

std::string_view ZeroEnded(const std::string& buffer, size_t offset) {
    return std::string_view(buffer.c_str() + offset);
}

}  // namespace

// Folders are stored as codes; a code equal to one stored lately is kept once.
uint32_t NameTable::StoreFolder(std::string_view folder) {
    code_.clear();
    codec_.Encode(folder, code_);
    uint32_t& recent = recentFolders_[HashBytes(code_) % recentFolders_.size()];
    if (recent && folders_.compare(recent - 1, code_.size(), code_) == 0) return recent - 1;
    uint32_t at = static_cast<uint32_t>(folders_.size());
    folders_ += code_;
    recent = at + 1;
    return at;
}

int64_t NameTable::PriorityOf(uint32_t row) const {
    int16_t priority = rows_[row].priority;
    if (priority != kPriorityAside) return kPriorityBase + priority;
    auto it = bigPriorities_.find(row);
    return it == bigPriorities_.end() ? kPriorityBase + priority : it->second;
}

void NameTable::PutPriority(std::vector<Row>& rows, uint32_t at, int64_t priority,
                            std::unordered_map<uint32_t, int64_t>& aside) {
    if (priority > kPriorityBase + INT16_MIN && priority <= kPriorityBase + INT16_MAX) {
        if (rows[at].priority == kPriorityAside) aside.erase(at);
        rows[at].priority = static_cast<int16_t>(priority - kPriorityBase);
    } else {
        // The value first: without memory for it the row keeps its old one.
        aside[at] = priority;
        rows[at].priority = kPriorityAside;
    }
}

// Each step that may run out of memory comes before the ones that count on
// it: a change noted or a row read as moved costs only a little work.
void NameTable::SetPriorityOf(uint32_t row, int64_t priority) {
    NoteChange(row);
    if (row < orderedEnd_ && PriorityOf(row) != priority) MarkMoved(row);
    PutPriority(rows_, row, priority, bigPriorities_);
    NoteBlockPriority(row, priority);
}

void NameTable::NoteBlockPriority(uint32_t row, int64_t priority) {
    NoteBlock(blocks_, marks_[row] & kTableBits, row, priority);
}

void NameTable::NoteBlock(std::vector<Block>& blocks, unsigned table, uint32_t row, int64_t priority) {
    if (table >= kTables) return;
    size_t block = row / kBlockRows;
    if (block >= blocks.size()) blocks.resize(block + 1);
    Block& b = blocks[block];
    b.top[table] = b.tables >> table & 1 ? std::max(b.top[table], priority) : priority;
    b.tables = static_cast<uint8_t>(b.tables | 1u << table);
}

size_t NameTable::BucketIn(size_t buckets, int table, int32_t id) {
    uint64_t key = RowKey(table, id) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(((key >> 32) * buckets) >> 32);
}

// Into buckets with room to spare, where (table, id) is not yet.
void NameTable::IndexIn(std::vector<uint32_t>& buckets, int table, int32_t id, uint32_t row) {
    size_t b = BucketIn(buckets.size(), table, id);
    while (buckets[b] != kEmptyBucket && buckets[b] != kRemovedBucket) b = b + 1 == buckets.size() ? 0 : b + 1;
    buckets[b] = row;
}

int64_t NameTable::FindRow(int table, int32_t id) const {
    if (buckets_.empty()) return -1;
    for (size_t b = BucketIn(buckets_.size(), table, id);; b = b + 1 == buckets_.size() ? 0 : b + 1) {
        uint32_t at = buckets_[b];
        if (at == kEmptyBucket) return -1;
        if (at != kRemovedBucket && rows_[at].id == id && (marks_[at] & kTableBits) == table) return at;
    }
}

void NameTable::IndexRow(uint32_t row) {
    // At most 80% of the buckets taken, so that a probe ends soon.
    if ((bucketsTaken_ + 1) * 5 > buckets_.size() * 4) {
        Reindex(std::max((rows_.size() - dead_) * 5 / 4, buckets_.size() * 2));
        return;  // the new row is among those indexed
    }
    size_t b = BucketIn(buckets_.size(), marks_[row] & kTableBits, rows_[row].id);
    while (buckets_[b] != kEmptyBucket && buckets_[b] != kRemovedBucket) b = b + 1 == buckets_.size() ? 0 : b + 1;
    if (buckets_[b] == kEmptyBucket) ++bucketsTaken_;
    buckets_[b] = row;
}

void NameTable::Reindex(size_t capacity) {
    buckets_.assign(capacity, kEmptyBucket);
    buckets_.shrink_to_fit();
    IndexEveryRow();
}

// Into empty buckets.
void NameTable::IndexEveryRow() {
    bucketsTaken_ = 0;
    for (uint32_t i = 0; i < rows_.size(); ++i) {
        if (!(marks_[i] & kAlive)) continue;
        IndexIn(buckets_, marks_[i] & kTableBits, rows_[i].id, i);
        ++bucketsTaken_;
    }
}

std::string NameTable::PathOf(uint32_t row) const {
    std::string path;
    codec_.Decode(folders_.data() + rows_[row].folder, path);
    if (!(marks_[row] & kWholePath)) path += ZeroEnded(names_, rows_[row].name);
    return path;
}

void NameTable::MarkMoved(uint32_t row) {
    if (row >= orderedEnd_ || (marks_[row] & kMoved)) return;
    // Listed first: a row marked but not listed would be read by no search.
    moved_.push_back(row);
    marks_[row] = static_cast<uint8_t>(marks_[row] | kMoved);
}

void NameTable::NoteChange(uint32_t row) {
    if (ordering_) changedWhileOrdering_.push_back(row);
}
