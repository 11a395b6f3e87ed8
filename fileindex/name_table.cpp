#include "fileindex/name_table.h"

#include <algorithm>
#include <cstring>

#include "fileindex/like_pattern.h"
#include "fileindex/sql_statement.h"

namespace {

constexpr int kTableCount = 5;
// Removed rows leave their names behind until they outnumber the living.
constexpr size_t kCompactAfter = 4096;
constexpr uint32_t kEmptyBucket = 0xFFFFFFFFu;
constexpr uint32_t kRemovedBucket = 0xFFFFFFFEu;
// Rows read from the database between two takings of the lock while the
// names load: a search waits at most for one such chunk.
constexpr size_t kLoadChunk = 4096;
// Raises kept for rows not handed over yet: more than a batch's chunk of
// rows, which the worker hands over a few thousand at a time.
constexpr size_t kEarlyRaisesKept = 16384;
// What one entry of a node-based map costs, roughly, for the figures.
constexpr size_t kMapEntryBytes = 32;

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

}  // namespace

void NameTable::Clear() {
    names_.clear();
    folders_.clear();
    lastFolder_ = 0;
    slots_.clear();
    buckets_.assign(1024, kEmptyBucket);
    bucketsTaken_ = 0;
    dead_ = 0;
}

void NameTable::Load(sqlite3* db) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        Clear();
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
    std::lock_guard<std::mutex> hold(lock_);
    names_.shrink_to_fit();
    folders_.shrink_to_fit();
    slots_.shrink_to_fit();
}

void NameTable::Add(const std::vector<NameRow>& rows) {
    std::lock_guard<std::mutex> hold(lock_);
    Reserve(rows.size());
    for (const NameRow& row : rows) AddLocked(row.table, row.id, row.name, row.path, row.priority, row.hidden);
}

void NameTable::Reserve(size_t more) {
    if (buckets_.empty()) Clear();
    size_t capacity = buckets_.size();
    while ((slots_.size() - dead_ + more) * 10 > capacity * 7) capacity *= 2;
    if (capacity != buckets_.size()) Reindex(capacity);
}

// A scan stores a folder's files one after another: a folder equal to the
// previous row's is kept once.
uint32_t NameTable::StoreFolder(std::string_view folder) {
    if (!folders_.empty() && ZeroEnded(folders_, lastFolder_) == folder) return lastFolder_;
    lastFolder_ = static_cast<uint32_t>(folders_.size());
    folders_.append(folder.substr(0, folder.find('\0')));
    folders_.push_back('\0');
    return lastFolder_;
}

void NameTable::AddLocked(int table, int32_t id, std::string_view name, std::string_view path, int64_t priority,
                          bool hidden) {
    if (buckets_.empty()) Clear();
    if (FindSlot(table, id)) return;
    priority = ArrivingPriority(table, id, priority);
    Slot slot{static_cast<uint32_t>(names_.size()), 0, id, static_cast<uint8_t>(table), kAlive, priority};
    if (hidden) slot.flags |= kHidden;
    FoldAppend(names_, name);
    // The path is the folder followed by the name, except in rows whose two
    // columns disagree; those keep the whole path.
    std::string_view stored = ZeroEnded(names_, slot.name);
    bool split = path.size() >= name.size() && path.substr(path.size() - name.size()) == name && stored == name;
    slot.folder = StoreFolder(split ? path.substr(0, path.size() - name.size()) : path);
    if (!split) slot.flags |= kWholePath;
    slots_.push_back(slot);
    IndexSlot(static_cast<uint32_t>(slots_.size() - 1));
}

size_t NameTable::Bucket(int table, int32_t id) const {
    uint64_t key = (uint64_t(uint32_t(table)) << 32) | uint32_t(id);
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key >> 20) & (buckets_.size() - 1);
}

NameTable::Slot* NameTable::FindSlot(int table, int32_t id) {
    if (buckets_.empty()) return nullptr;
    for (size_t b = Bucket(table, id);; b = (b + 1) & (buckets_.size() - 1)) {
        uint32_t at = buckets_[b];
        if (at == kEmptyBucket) return nullptr;
        if (at != kRemovedBucket && slots_[at].id == id && slots_[at].table == table) return &slots_[at];
    }
}

void NameTable::IndexSlot(uint32_t slot) {
    // At most 70% of the buckets taken, so that a probe ends soon.
    if ((bucketsTaken_ + 1) * 10 > buckets_.size() * 7) {
        size_t capacity = buckets_.size();
        while ((slots_.size() - dead_) * 10 * 2 > capacity * 7) capacity *= 2;
        Reindex(capacity);
        return;  // the new slot is among those indexed
    }
    size_t b = Bucket(slots_[slot].table, slots_[slot].id);
    while (buckets_[b] != kEmptyBucket && buckets_[b] != kRemovedBucket) b = (b + 1) & (buckets_.size() - 1);
    if (buckets_[b] == kEmptyBucket) ++bucketsTaken_;
    buckets_[b] = slot;
}

void NameTable::Reindex(size_t capacity) {
    buckets_.assign(capacity, kEmptyBucket);
    bucketsTaken_ = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        if (!(slots_[i].flags & kAlive)) continue;
        size_t b = Bucket(slots_[i].table, slots_[i].id);
        while (buckets_[b] != kEmptyBucket) b = (b + 1) & (capacity - 1);
        buckets_[b] = i;
        ++bucketsTaken_;
    }
}

int64_t NameTable::ArrivingPriority(int table, int32_t id, int64_t priority) {
    if (earlyRaises_.empty()) return priority;
    auto it = earlyRaises_.find(RowKey(table, id));
    if (it == earlyRaises_.end()) return priority;
    priority = std::max(priority, it->second);
    earlyRaises_.erase(it);
    return priority;
}

void NameTable::Remove(int table, int32_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    // A raise that waited for this row died with it.
    ArrivingPriority(table, id, 0);
    if (buckets_.empty()) return;
    for (size_t b = Bucket(table, id);; b = (b + 1) & (buckets_.size() - 1)) {
        uint32_t at = buckets_[b];
        if (at == kEmptyBucket) return;
        if (at != kRemovedBucket && slots_[at].id == id && slots_[at].table == table) {
            slots_[at].flags &= static_cast<uint8_t>(~kAlive);
            buckets_[b] = kRemovedBucket;
            ++dead_;
            CompactIfSparse();
            return;
        }
    }
}

void NameTable::SetPriority(int table, int32_t id, int64_t priority) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Slot* slot = FindSlot(table, id)) {
        slot->priority = priority;
        return;
    }
    priority = ArrivingPriority(table, id, priority);
    if (earlyRaises_.size() >= kEarlyRaisesKept) earlyRaises_.erase(earlyRaises_.begin());
    earlyRaises_[RowKey(table, id)] = priority;
}

void NameTable::SetHidden(int table, int32_t id, bool hidden) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Slot* slot = FindSlot(table, id)) slot->flags = hidden ? (slot->flags | kHidden) : (slot->flags & ~kHidden);
}

void NameTable::CompactIfSparse() {
    if (dead_ < kCompactAfter || dead_ * 2 < slots_.size()) return;
    std::vector<Slot> living;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].flags & kAlive) living.push_back(slots_[i]);
    }
    std::string names;
    std::string folders;
    names.swap(names_);
    folders.swap(folders_);
    size_t capacity = buckets_.size();
    Clear();
    for (Slot slot : living) {
        std::string_view name = ZeroEnded(names, slot.name);
        slot.name = static_cast<uint32_t>(names_.size());
        names_.append(name.data(), name.size());
        names_.push_back('\0');
        slot.folder = StoreFolder(ZeroEnded(folders, slot.folder));
        slots_.push_back(slot);
    }
    Reindex(capacity);
}

// Matches come in order of their place in names_: the search for the slot
// of the next one gallops on from the previous slot instead of bisecting the
// whole table. slots_[from] starts at or before `at`.
size_t NameTable::SlotAt(size_t from, size_t at) const {
    size_t low = from;
    size_t step = 1;
    while (low + step < slots_.size() && slots_[low + step].name <= at) {
        low += step;
        step *= 2;
    }
    auto end = slots_.begin() + static_cast<ptrdiff_t>(std::min(low + step, slots_.size()));
    auto after = std::upper_bound(slots_.begin() + static_cast<ptrdiff_t>(low), end, at,
                                  [](size_t offset, const Slot& slot) { return offset < slot.name; });
    return static_cast<size_t>(after - slots_.begin()) - 1;
}

std::string_view NameTable::NameOf(size_t slot) const { return ZeroEnded(names_, slots_[slot].name); }

std::string NameTable::PathOf(const Slot& slot) const {
    std::string path(ZeroEnded(folders_, slot.folder));
    if (!(slot.flags & kWholePath)) path += ZeroEnded(names_, slot.name);
    return path;
}

// Calls accept(slot) for every slot whose name matches, living or not.
template <typename Accept>
void NameTable::Collect(std::string_view keyword, bool prefix, Accept accept) const {
    std::string key = FoldAsciiCase(keyword);
    if (HasLikeWildcard(key)) {
        std::string pattern = prefix ? key + "%" : "%" + key + "%";
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (LikeMatches(pattern, NameOf(i))) accept(i);
        }
    } else if (prefix && !key.empty()) {
        // Each name ends in a zero byte, which the keyword never holds.
        const char* names = names_.c_str();
        for (size_t i = 0; i < slots_.size(); ++i) {
            const char* name = names + slots_[i].name;
            if (name[0] == key[0] && std::strncmp(name, key.c_str(), key.size()) == 0) accept(i);
        }
    } else if (!key.empty()) {
        // One pass over all names at memory speed; a match cannot span two
        // names because the keyword holds no zero byte.
        size_t slot = 0;
        for (size_t at = names_.find(key); at != std::string::npos; ++slot) {
            slot = SlotAt(slot, at);
            accept(slot);
            size_t next = slot + 1 < slots_.size() ? slots_[slot + 1].name : names_.size();
            at = names_.find(key, next);
        }
    } else {
        for (size_t i = 0; i < slots_.size(); ++i) accept(i);
    }
}

std::vector<NameHit> NameTable::Find(std::string_view keyword, bool prefix, bool showHidden, size_t perTable) const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<uint32_t> candidates[kTableCount];
    Collect(keyword, prefix, [&](size_t i) {
        const Slot& slot = slots_[i];
        if ((slot.flags & kAlive) && (showHidden || !(slot.flags & kHidden)) && slot.table < kTableCount)
            candidates[slot.table].push_back(static_cast<uint32_t>(i));
    });
    auto better = [this](uint32_t a, uint32_t b) {
        return slots_[a].priority != slots_[b].priority ? slots_[a].priority > slots_[b].priority : a < b;
    };
    std::vector<NameHit> hits;
    for (auto& table : candidates) {
        size_t n = std::min(perTable, table.size());
        std::partial_sort(table.begin(), table.begin() + static_cast<ptrdiff_t>(n), table.end(), better);
        for (size_t k = 0; k < n; ++k) {
            const Slot& slot = slots_[table[k]];
            hits.push_back(NameHit{slot.table, slot.id, slot.priority, PathOf(slot)});
        }
    }
    return hits;
}

size_t NameTable::rows() const {
    std::lock_guard<std::mutex> hold(lock_);
    return slots_.size() - dead_;
}

size_t NameTable::bytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return names_.capacity() + folders_.capacity() + slots_.capacity() * sizeof(Slot) +
           buckets_.capacity() * sizeof(uint32_t) + earlyRaises_.size() * kMapEntryBytes;
}
