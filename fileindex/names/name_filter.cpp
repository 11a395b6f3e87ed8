// Rows of the names in memory against the filter words of a keyword: the
// name's extension first, then the path words, whose verdict on a folder
// each thread keeps while the rows it reads stay in that folder.

#include <cstdint>
#include <string>

#include "fileindex/names/keyword_filters.h"
#include "fileindex/names/name_table.h"

namespace {

struct FolderMemo {
    const void* table = nullptr;
    uint64_t serial = 0;
    uint32_t folder = 0;
    uint32_t verdict = 0;
    std::string text;
};
thread_local FolderMemo memo;

}  // namespace

bool NameTable::FilterKeeps(uint32_t row, const KeywordFilters& filters, uint64_t serial) const {
    std::string_view name = NameOf(row);
    if (!filters.KeepsExtension(name)) return false;
    if (filters.pathWords().empty()) return true;
    const bool wholePath = marks_[row] & kWholePath;
    const uint32_t folder = rows_[row].folder;
    if (filters.anchored()) {
        // Only the start of the path: its first tokens, and the name when the
        // folder is shorter.
        thread_local std::string start;
        start.clear();
        if (codec_.DecodeFirst(folders_.data() + folder, filters.anchoredBytes(), start) && !wholePath)
            start.append(name.data(), name.size());
        return filters.KeepsPath(start);
    }
    if (wholePath) return filters.KeepsPath(PathOf(row));
    FolderMemo& m = memo;
    if (m.table != this || m.serial != serial || m.folder != folder) {
        m.text.clear();
        codec_.Decode(folders_.data() + folder, m.text);
        m.table = this;
        m.serial = serial;
        m.folder = folder;
        m.verdict = filters.FolderVerdict(m.text);
    }
    return filters.NameKept(m.verdict, name);
}
