// The rows of the names in memory in order of priority, each table's rows
// together: a search reads a table from its highest priority down and stops
// once it holds its rows, reading memory in place. The rows are copied in
// the new order on a thread of their own, a chunk per taking of the lock,
// and put in place at once; what changed meanwhile is taken over then.

#include <algorithm>

#include "fileindex/names/name_table.h"

namespace {

// Rows an order may leave aside before it is made again: the searches read
// those in full.
constexpr size_t kLeftUnordered = 1024;
// Rows read or copied per taking of the lock while the order is made: a
// search waits for one such chunk at most.
constexpr uint32_t kOrderChunk = 8192;
// Removed rows leave their names behind until they outnumber the living.
constexpr size_t kCompactAfter = 4096;

std::string_view ZeroEnded(const std::string& buffer, size_t offset) {
    return std::string_view(buffer.c_str() + offset);
}

}  // namespace

struct NameTable::Renumbered {
    std::string names;
    std::vector<Row> rows;
    std::vector<uint8_t> marks;
    std::vector<RowLetters> letters;
    std::unordered_map<uint32_t, int64_t> big;
    std::vector<uint32_t> buckets;
    std::vector<uint32_t> moved;
    std::array<uint32_t, kTables + 1> tableStart{};
    size_t dead = 0;
    // The old number of each new row of the order, and the priority it was
    // put in order by.
    std::vector<uint32_t> from;
    std::vector<int64_t> sortedBy;
    // The new number of each old row below the ordering's end.
    std::vector<uint32_t> newOf;
    std::vector<Block> blocks;
};

namespace {

constexpr uint32_t kNotCopied = 0xFFFFFFFFu;

}  // namespace

bool NameTable::OrderIsStale() const {
    size_t fresh = rows_.size() - orderedEnd_ + moved_.size();
    return !loading_ && !ordering_ && fresh > std::max(kLeftUnordered, size_t{orderedEnd_} / 4);
}

void NameTable::RequestOrder() {
    std::thread finished;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!OrderIsStale()) return;
        // A finished ordering has left the lock for good, yet it is joined
        // only after the lock: a thread joined under it must never need it.
        finished = std::move(orderer_);
        // Without a thread the rows stay as they are: the searches read the
        // rows stored since in full, and a later search asks again.
        try {
            orderer_ = std::thread([this] {
                // Out of memory for the copy: the rows stay as they are, and
                // only now, under the lock for the last time, may a search
                // take this ordering for finished.
                try {
                    RebuildOrder();
                } catch (...) {
                    std::lock_guard<std::mutex> hold(lock_);
                    ordering_ = false;
                }
            });
            ordering_ = true;
            changedWhileOrdering_.clear();
        } catch (...) {
        }
    }
    if (finished.joinable()) finished.join();
}

void NameTable::SettleOrder() {
    for (;;) {
        std::thread running;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!ordering_) {
                if (rows_.size() == orderedEnd_ && moved_.empty()) return;
                ordering_ = true;
                changedWhileOrdering_.clear();
                break;
            }
            running = std::move(orderer_);
        }
        running.join();
    }
    try {
        RebuildOrder();
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock_);
        ordering_ = false;
        throw;
    }
}

void NameTable::RebuildOrder() {
    struct Ranked {
        int64_t priority;
        uint32_t stored;
        uint32_t row;
    };
    uint64_t generation = 0;
    uint32_t end = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        generation = generation_;
        end = static_cast<uint32_t>(rows_.size());
    }
    // Under the lock: false once the rows were renumbered meanwhile.
    auto current = [&] {
        if (generation == generation_) return true;
        ordering_ = false;
        return false;
    };
    std::array<std::vector<Ranked>, kTables> ranked;
    size_t nameBytes = 0;
    // Each chunk is read into a buffer of its own and sorted into the
    // tables' lists after the lock: a list that grows reallocates.
    std::vector<std::pair<unsigned, Ranked>> chunk;
    chunk.reserve(kOrderChunk);
    for (uint32_t from = 0; from < end; from += kOrderChunk) {
        chunk.clear();
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!current()) return;
            for (uint32_t i = from; i < std::min(end, from + kOrderChunk); ++i) {
                unsigned table = marks_[i] & kTableBits;
                if (!(marks_[i] & kAlive) || table >= kTables) continue;
                chunk.emplace_back(table, Ranked{PriorityOf(i), rows_[i].stored, i});
                nameBytes += ZeroEnded(names_, rows_[i].name).size() + 1;
            }
        }
        for (const auto& [table, rank] : chunk) ranked[table].push_back(rank);
    }
    Renumbered next;
    for (int t = 0; t < kTables; ++t) {
        std::sort(ranked[t].begin(), ranked[t].end(), [](const Ranked& a, const Ranked& b) {
            return a.priority != b.priority ? a.priority > b.priority : a.stored < b.stored;
        });
        next.tableStart[t] = static_cast<uint32_t>(next.from.size());
        for (const Ranked& r : ranked[t]) {
            next.from.push_back(r.row);
            next.sortedBy.push_back(r.priority);
        }
        ranked[t] = {};
    }
    next.tableStart[kTables] = static_cast<uint32_t>(next.from.size());
    // Sized once: the copy is what stays in memory.
    next.names.reserve(nameBytes);
    next.rows.reserve(next.from.size());
    next.marks.reserve(next.from.size());
    next.letters.reserve(next.from.size());
    for (size_t from = 0; from < next.from.size(); from += kOrderChunk) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!current()) return;
        for (size_t k = from; k < std::min(next.from.size(), from + kOrderChunk); ++k) {
            uint32_t old = next.from[k];
            Row row = rows_[old];
            std::string_view name = ZeroEnded(names_, row.name);
            row.name = static_cast<uint32_t>(next.names.size());
            next.names.append(name.data(), name.size());
            next.names.push_back('\0');
            next.rows.push_back(row);
            next.marks.push_back(0);
            next.letters.push_back(letters_[old]);
            TakeOver(next, static_cast<uint32_t>(k), old);
        }
    }
    next.newOf.assign(end, kNotCopied);
    for (uint32_t k = 0; k < next.from.size(); ++k) next.newOf[next.from[k]] = k;
    next.buckets.assign(next.rows.size() * 5 / 4 + 1024, kEmptyBucket);
    for (uint32_t k = 0; k < next.rows.size(); ++k) {
        if (next.marks[k] & kAlive) IndexIn(next.buckets, next.marks[k] & kTableBits, next.rows[k].id, k);
        else ++next.dead;
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (!current()) return;
    Install(next, end);
    // Cleared once the rows are in place: a search that sees it cleared may
    // join this thread, which then needs the lock no more.
    ordering_ = false;
}

// Row `old` as it is now, into row k of the copy: its marks, its priority
// (a row whose priority is no longer the one it was put in order by counts
// as moved) and its block's highest priority.
void NameTable::TakeOver(Renumbered& next, uint32_t k, uint32_t old) const {
    uint8_t moved = next.marks[k] & kMoved;
    next.marks[k] = static_cast<uint8_t>((marks_[old] & ~kMoved) | moved);
    int64_t priority = PriorityOf(old);
    PutPriority(next.rows, k, priority, next.big);
    if (!moved && priority != next.sortedBy[k]) {
        next.marks[k] = static_cast<uint8_t>(next.marks[k] | kMoved);
        next.moved.push_back(k);
    }
    if (next.marks[k] & kAlive) NoteBlock(next.blocks, next.marks[k] & kTableBits, k, priority);
}

// What changed since a row was copied is taken over, and the rows stored
// since the ordering began are copied after the ordered ones; only those
// rows are read here, under the lock.
void NameTable::Install(Renumbered& next, uint32_t end) {
    for (uint32_t old : changedWhileOrdering_) {
        if (old >= end || next.newOf[old] == kNotCopied) continue;
        uint32_t k = next.newOf[old];
        bool wasAlive = next.marks[k] & kAlive;
        TakeOver(next, k, old);
        if (wasAlive && !(next.marks[k] & kAlive)) {
            ++next.dead;
            size_t b = BucketIn(next.buckets.size(), next.marks[k] & kTableBits, next.rows[k].id);
            while (next.buckets[b] != k) b = b + 1 == next.buckets.size() ? 0 : b + 1;
            next.buckets[b] = kRemovedBucket;
        }
    }
    changedWhileOrdering_.clear();
    const uint32_t ordered = static_cast<uint32_t>(next.rows.size());
    if (end < rows_.size()) {
        size_t more = rows_.size() - end;
        next.names.reserve(next.names.size() + names_.size() - rows_[end].name);
        next.rows.reserve(next.rows.size() + more);
        next.marks.reserve(next.marks.size() + more);
        next.letters.reserve(next.letters.size() + more);
    }
    for (uint32_t old = end; old < rows_.size(); ++old) {
        if (!(marks_[old] & kAlive)) continue;
        uint32_t k = static_cast<uint32_t>(next.rows.size());
        Row row = rows_[old];
        std::string_view name = ZeroEnded(names_, row.name);
        row.name = static_cast<uint32_t>(next.names.size());
        next.names.append(name.data(), name.size());
        next.names.push_back('\0');
        next.rows.push_back(row);
        next.marks.push_back(marks_[old]);
        next.letters.push_back(letters_[old]);
        int64_t priority = PriorityOf(old);
        PutPriority(next.rows, k, priority, next.big);
        NoteBlock(next.blocks, next.marks[k] & kTableBits, k, priority);
        if ((k + 1) * 5 > next.buckets.size() * 4) {
            next.buckets.assign(next.buckets.size() * 2, kEmptyBucket);
            for (uint32_t i = 0; i < k; ++i) {
                if (next.marks[i] & kAlive) IndexIn(next.buckets, next.marks[i] & kTableBits, next.rows[i].id, i);
            }
        }
        IndexIn(next.buckets, next.marks[k] & kTableBits, row.id, k);
    }
    Adopt(next, ordered);
    buckets_.swap(next.buckets);
    bucketsTaken_ = rows_.size();
    blocks_.swap(next.blocks);
}

// The renumbered rows take the place of the old ones; rows from `ordered`
// on are not in order.
void NameTable::Adopt(Renumbered& next, uint32_t ordered) {
    names_.swap(next.names);
    rows_.swap(next.rows);
    marks_.swap(next.marks);
    letters_.swap(next.letters);
    bigPriorities_.swap(next.big);
    moved_.swap(next.moved);
    tableStart_ = next.tableStart;
    orderedEnd_ = ordered;
    dead_ = next.dead;
    ++generation_;
    ++changes_;
}

// Removed rows are dropped once they outnumber the living. The rows keep
// their order, so that the order by priority holds with new numbers. The
// copy is made whole before it takes the place of the rows: out of memory,
// the rows stay as they were.
void NameTable::CompactIfSparse() {
    if (dead_ < kCompactAfter || dead_ * 2 < rows_.size()) return;
    Renumbered next;
    std::string folders;
    uint32_t ordered = 0;
    // Rows that shared a code share it still; codes stay valid, as the
    // dictionary is kept.
    std::unordered_map<uint32_t, uint32_t> codes;
    for (uint32_t i = 0; i < rows_.size(); ++i) {
        for (int t = 0; t <= kTables; ++t) {
            if (tableStart_[t] == i) next.tableStart[t] = static_cast<uint32_t>(next.rows.size());
        }
        if (i == orderedEnd_) ordered = static_cast<uint32_t>(next.rows.size());
        if (!(marks_[i] & kAlive)) continue;
        Row row = rows_[i];
        std::string_view name = ZeroEnded(names_, row.name);
        row.name = static_cast<uint32_t>(next.names.size());
        next.names.append(name.data(), name.size());
        next.names.push_back('\0');
        auto code = codes.find(row.folder);
        if (code == codes.end()) {
            code = codes.emplace(row.folder, static_cast<uint32_t>(folders.size())).first;
            folders.append(folders_, row.folder, FolderCodec::CodeLength(folders_.data() + row.folder));
        }
        row.folder = code->second;
        uint32_t k = static_cast<uint32_t>(next.rows.size());
        if (row.priority == kPriorityAside) next.big[k] = PriorityOf(i);
        if (marks_[i] & kMoved) next.moved.push_back(k);
        next.rows.push_back(row);
        next.marks.push_back(marks_[i]);
        next.letters.push_back(letters_[i]);
        NoteBlock(next.blocks, marks_[i] & kTableBits, k, PriorityOf(i));
    }
    for (int t = 0; t <= kTables; ++t) {
        if (tableStart_[t] >= rows_.size()) next.tableStart[t] = static_cast<uint32_t>(next.rows.size());
    }
    if (orderedEnd_ >= rows_.size()) ordered = static_cast<uint32_t>(next.rows.size());
    next.buckets.assign(next.rows.size() * 3 / 2 + 1024, kEmptyBucket);
    for (uint32_t k = 0; k < next.rows.size(); ++k) IndexIn(next.buckets, next.marks[k] & kTableBits, next.rows[k].id, k);
    folders_.swap(folders);
    Adopt(next, ordered);
    std::fill(recentFolders_.begin(), recentFolders_.end(), 0);
    buckets_.swap(next.buckets);
    bucketsTaken_ = rows_.size();
    blocks_.swap(next.blocks);
}
