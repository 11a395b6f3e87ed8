// Growing and shrinking the names in memory without keeping a search
// waiting: the arrays that must grow for the rows about to be added, and the
// texts that end a load with room to spare, are allocated and touched before
// the lock is taken, so that under it only their contents are copied.
// Doubling a million rows' arrays under the lock kept a keystroke waiting
// some 80 ms while the memory was mapped and faulted in.

#include <algorithm>

#include "fileindex/name_table.h"

namespace {

// 0 when `more` fits; else what growing in place would have given.
size_t GrownCapacity(size_t size, size_t capacity, size_t more) {
    return size + more <= capacity ? 0 : std::max(capacity * 2, size + more);
}

// `grown` has room for `old` and its pages touched: the contents move over
// and the old array leaves in `grown`.
template <typename Array>
void MoveInto(Array& old, Array& grown) {
    size_t size = old.size();
    std::copy(old.begin(), old.end(), grown.begin());
    grown.resize(size);
    old.swap(grown);
}

}  // namespace

struct NameTable::Growth {
    uint64_t generation = 0;
    std::vector<Row> rows;
    std::vector<uint8_t> marks;
    std::vector<uint16_t> letters;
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
    Growth growth;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (buckets_.empty()) return;
        growth.generation = generation_;
        rowCapacity = GrownCapacity(rows_.size(), rows_.capacity(), rows.size());
        nameCapacity = GrownCapacity(names_.size(), names_.capacity(), nameBytes);
        folderCapacity = GrownCapacity(folders_.size(), folders_.capacity(), pathBytes);
        if ((bucketsTaken_ + rows.size()) * 5 > buckets_.size() * 4)
            bucketCapacity = std::max((rows_.size() - dead_ + rows.size()) * 5 / 4, buckets_.size() * 2);
    }
    if (rowCapacity + nameCapacity + folderCapacity + bucketCapacity == 0) return;
    growth.rows.resize(rowCapacity);
    growth.marks.resize(rowCapacity);
    growth.letters.resize(rowCapacity);
    growth.names.resize(nameCapacity);
    growth.folders.resize(folderCapacity);
    growth.buckets.assign(bucketCapacity, kEmptyBucket);
    std::lock_guard<std::mutex> hold(lock_);
    // Renumbered meanwhile: the rows are added as they always were.
    if (generation_ != growth.generation) return;
    if (rowCapacity && rowCapacity >= rows_.size()) {
        MoveInto(rows_, growth.rows);
        MoveInto(marks_, growth.marks);
        MoveInto(readingLetters_, growth.letters);
    }
    if (nameCapacity >= names_.size()) MoveInto(names_, growth.names);
    if (folderCapacity >= folders_.size()) MoveInto(folders_, growth.folders);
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
    std::string exact(size, '\0');
    std::lock_guard<std::mutex> hold(lock_);
    if (generation != generation_ || text.size() != size) return;
    std::copy(text.begin(), text.end(), exact.begin());
    text.swap(exact);
}
