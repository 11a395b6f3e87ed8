#pragma once
// One batch of directory-change records (FILE_NOTIFY_INFORMATION) turned into
// full paths. The bytes come from the system but are treated as input: a
// record is read only when it lies wholly inside the batch.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ChangeLists {
    std::vector<std::wstring> added;
    std::vector<std::wstring> removed;
    std::vector<std::wstring> modified;
    // Renames whose old and new name came in the same batch, old first.
    std::vector<std::pair<std::wstring, std::wstring>> renamed;
};

constexpr size_t kChangeBufferSize = 4096;

// `renamePending` belongs to one watch: it is set when a batch ends with the
// old name of a rename, and the first record of the watch's next batch then
// completes that rename.
void ParseChangeBatch(const uint8_t* batch, size_t size, const std::wstring& root, bool& renamePending,
                      ChangeLists& out);
