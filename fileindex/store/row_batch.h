#pragma once
// Rows on their way into one category database: every folded path as UTF-8
// in one shared text, beside its id, the start of its file name, its score
// and its hidden flag. The rows a full scan has waiting cost little more than
// their text, and none of them an allocation of its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RowBatch {
public:
    RowBatch() = default;
    RowBatch(const RowBatch&) = default;
    RowBatch& operator=(const RowBatch&) = default;
    // A batch moved from is empty.
    RowBatch(RowBatch&& other) noexcept { *this = std::move(other); }
    RowBatch& operator=(RowBatch&& other) noexcept;

    struct Row {
        uint32_t offset;  // of the path in the text
        uint32_t length;  // of the path, in bytes
        uint32_t name;    // where the filename column starts within the path
        int32_t id;
        int32_t score;
        bool hidden;
    };

    // Folds the path as LowerKeepWide does and converts it as WideToUtf8
    // does, so that id, filename and fullpath are those of the row.
    void Add(std::wstring_view path, int32_t score, bool hidden);

    size_t size() const { return rows_.size() - first_; }
    bool empty() const { return size() == 0; }
    const Row& operator[](size_t i) const { return rows_[first_ + i]; }
    std::string_view Path(const Row& row) const { return std::string_view(text_).substr(row.offset, row.length); }
    std::string_view Name(const Row& row) const {
        return std::string_view(text_).substr(row.offset + row.name, row.length - row.name);
    }
    static int64_t Priority(const Row& row) { return int64_t{100000} - row.score; }

    // Room for as many rows and as much text as `other` holds, taken at once
    // rather than grown into: a scan fills batch after batch of one size.
    void ReserveLike(const RowBatch& other);
    // The rows of `other` behind these, in their order.
    void Append(const RowBatch& other);
    // The first `count` rows in a batch of their own; they leave this one.
    RowBatch TakeFront(size_t count);
    // The first `count` rows are stored and leave the batch.
    void DropFront(size_t count);
    void Clear();
    // Memory held, for the benchmark's figures.
    size_t bytes() const { return text_.capacity() + rows_.capacity() * sizeof(Row); }

private:
    std::string text_;
    std::vector<Row> rows_;
    size_t first_ = 0;
};

// Appends the UTF-8 form of the path folded as LowerKeepWide folds.
void AppendFoldedUtf8(std::wstring_view path, std::string& out);
