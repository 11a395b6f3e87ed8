#include "fileindex/store/row_batch.h"

#include <cstdint>
#include <utility>

#include "catalog/sysinfo/text.h"

namespace {

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// fname and ext of the C run-time splitter: everything after the last
// separator, or after the drive when there is none.
uint32_t NameStart(std::string_view path) {
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) return static_cast<uint32_t>(slash + 1);
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

}  // namespace

void AppendFoldedUtf8(std::wstring_view path, std::string& out) {
    // Converted in pieces through a buffer on the stack, so that the text is
    // written once and never cleared first.
    char buffer[3 * 256];
    size_t start = out.size();
    size_t used = 0;
    for (wchar_t w : path) {
        if (used > sizeof buffer - 3) {
            out.append(buffer, used);
            used = 0;
        }
        uint32_t c = static_cast<uint16_t>(LowerKeepWide(w));
        if (c < 0x80) {
            buffer[used++] = static_cast<char>(c);
        } else if (c < 0x800) {
            buffer[used++] = static_cast<char>(0xC0 | (c >> 6));
            buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!IsSurrogate(c)) {
            buffer[used++] = static_cast<char>(0xE0 | (c >> 12));
            buffer[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Pairs and the odd unpaired half go the system's way, whatever
            // it makes of the latter.
            out.resize(start);
            out += WideToUtf8(LowerKeepWide(path));
            return;
        }
    }
    out.append(buffer, used);
}

void RowBatch::Add(std::wstring_view path, int32_t score, bool hidden) {
    size_t offset = text_.size();
    // Offsets are 32 bits: a batch that would outgrow them (no 32-bit
    // process gets there) takes no more rows.
    if (offset + 3 * path.size() > UINT32_MAX) return;
    AppendFoldedUtf8(path, text_);
    std::string_view utf8 = std::string_view(text_).substr(offset);
    rows_.push_back(Row{static_cast<uint32_t>(offset), static_cast<uint32_t>(utf8.size()), NameStart(utf8),
                        ElfHashBytes(utf8), score, hidden});
}

RowBatch& RowBatch::operator=(RowBatch&& other) noexcept {
    if (this == &other) return *this;
    text_ = std::move(other.text_);
    rows_ = std::move(other.rows_);
    first_ = other.first_;
    other.text_.clear();
    other.rows_.clear();
    other.first_ = 0;
    return *this;
}

void RowBatch::ReserveLike(const RowBatch& other) {
    text_.reserve(other.text_.size());
    rows_.reserve(other.size());
}

RowBatch RowBatch::TakeFront(size_t count) {
    RowBatch front;
    for (size_t i = 0; i < count && i < size(); ++i) {
        const Row& row = (*this)[i];
        front.rows_.push_back(row);
        front.rows_.back().offset = static_cast<uint32_t>(front.text_.size());
        front.text_.append(Path(row));
    }
    DropFront(count);
    return front;
}

void RowBatch::Append(const RowBatch& other) {
    for (size_t i = 0; i < other.size(); ++i) {
        const Row& row = other[i];
        size_t offset = text_.size();
        if (offset + row.length > UINT32_MAX) return;
        text_.append(other.Path(row));
        rows_.push_back(row);
        rows_.back().offset = static_cast<uint32_t>(offset);
    }
}

void RowBatch::DropFront(size_t count) {
    first_ += count < size() ? count : size();
    if (first_ == rows_.size()) Clear();
}

// The memory goes too: a scan keeps a batch per category, each refilled
// only as fast as its category's files come.
void RowBatch::Clear() {
    std::string().swap(text_);
    std::vector<Row>().swap(rows_);
    first_ = 0;
}
