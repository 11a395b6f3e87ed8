// Growing and shrinking the names in memory without keeping a search
// waiting: the arrays that must grow for the rows about to be added, and the
// texts that end a load with room to spare, are allocated and touched before
// the lock is taken, so that under it only their contents are copied.
// Doubling a million rows' arrays under the lock kept a keystroke waiting
// some 80 ms while the memory was mapped and faulted in.

#include <algorithm>
#include <new>

#include "fileindex/names/name_table.h"

namespace {

// 0 when `more` fits; else what growing in place would have given.
size_t GrownCapacity(size_t size, size_t capacity, size_t more) {
    return size + more <= capacity ? 0 : std::max(capacity * 2, size + more);
}

// Room for `capacity`, of which the pages of the first `size` elements are
// touched: the copy fills those, and the rest is touched as rows come.
template <typename Array>
void Prepare(Array& grown, size_t capacity, size_t size) {
    if (capacity == 0) return;
    grown.reserve(capacity);
    grown.resize(size);
}

// `grown`, prepared for `old` as it is, takes over its contents; the old
// array leaves in `grown`.
template <typename Array>
void MoveInto(Array& old, Array& grown) {
    if (grown.capacity() <= old.capacity() || grown.size() != old.size()) return;
    std::copy(old.begin(), old.end(), grown.begin());
    old.swap(grown);
}

}  // namespace

struct NameTable::Growth {
    uint64_t generation = 0;
    std::vector<Row> rows;
    std::vector<uint8_t> marks;
    std::vector<RowLetters> letters;
    std::string names;
    std::string folders;
    std::vector<uint32_t> buckets;
};

void NameTable::GrowFor(const std::vector<NameRow>& rows) {
    size_t nameBytes = 0;
    size_t pathBytes = 0;
    for (const NameRow& row : rows) {
        nameBytes += row.name.size() + 1;
        pathBytes += row.path.size() + 1;
    }
    size_t rowCapacity = 0;
    size_t nameCapacity = 0;
    size_t folderCapacity = 0;
    size_t bucketCapacity = 0;
    size_t rowCount = 0;
    size_t nameSize = 0;
    size_t folderSize = 0;
    Growth growth;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (buckets_.empty()) return;
        growth.generation = generation_;
        rowCount = rows_.size();
        nameSize = names_.size();
        folderSize = folders_.size();
        rowCapacity = GrownCapacity(rowCount, rows_.capacity(), rows.size());
        nameCapacity = GrownCapacity(nameSize, names_.capacity(), nameBytes);
        folderCapacity = GrownCapacity(folderSize, folders_.capacity(), pathBytes);
        if ((bucketsTaken_ + rows.size()) * 5 > buckets_.size() * 4)
            bucketCapacity = std::max((rowCount - dead_ + rows.size()) * 5 / 4, buckets_.size() * 2);
    }
    if (rowCapacity + nameCapacity + folderCapacity + bucketCapacity == 0) return;
    Prepare(growth.rows, rowCapacity, rowCount);
    Prepare(growth.marks, rowCapacity, rowCount);
    Prepare(growth.letters, rowCapacity, rowCount);
    Prepare(growth.names, nameCapacity, nameSize);
    Prepare(growth.folders, folderCapacity, folderSize);
    growth.buckets.assign(bucketCapacity, kEmptyBucket);
    std::lock_guard<std::mutex> hold(lock_);
    // Renumbered meanwhile: the rows are added as they always were.
    if (generation_ != growth.generation) return;
    MoveInto(rows_, growth.rows);
    MoveInto(marks_, growth.marks);
    MoveInto(letters_, growth.letters);
    MoveInto(names_, growth.names);
    MoveInto(folders_, growth.folders);
    if (bucketCapacity > bucketsTaken_) {
        buckets_.swap(growth.buckets);
        IndexEveryRow();
    }
}

void NameTable::ShrinkText(std::string& text) {
    uint64_t generation = 0;
    size_t size = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (text.capacity() == text.size()) return;
        generation = generation_;
        size = text.size();
    }
    std::string exact;
    // Without memory for the copy the room to spare stays.
    try {
        exact.assign(size, '\0');
    } catch (const std::bad_alloc&) {
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (generation != generation_ || text.size() != size) return;
    std::copy(text.begin(), text.end(), exact.begin());
    text.swap(exact);
}
