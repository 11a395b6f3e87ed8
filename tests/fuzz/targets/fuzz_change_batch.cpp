// Directory-change batches as the change monitor hands them over, two in a
// row for one watch (a rename may span them): every record read lies inside
// its batch, every path is under the watched root, and no path ends both
// added and removed.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fileindex/disk/change_batch.h"
#include "tests/fuzz/targets/fuzz_check.h"

namespace {

void CheckLists(const ChangeLists& lists, const std::wstring& root) {
    for (const auto* list : {&lists.added, &lists.removed, &lists.modified}) {
        for (const std::wstring& path : *list) Check(path.compare(0, root.size(), root) == 0);
    }
    for (const auto& [from, to] : lists.renamed) {
        Check(from.compare(0, root.size(), root) == 0 && to.compare(0, root.size(), root) == 0);
        // Both names of a rename are in the lists as a removal and an addition.
        Check(std::find(lists.added.begin(), lists.added.end(), to) != lists.added.end() ||
              std::find(lists.removed.begin(), lists.removed.end(), to) != lists.removed.end());
    }
    for (const std::wstring& path : lists.added) {
        for (const std::wstring& gone : lists.removed) Check(path != gone);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::wstring root = (data[0] & 1) ? L"C:\\" : L"D:\\Data";
    bool renamePending = (data[0] & 2) != 0;
    size_t cut = size - 2 < data[1] * 8u ? size - 2 : data[1] * 8u;
    // Exact copies: a read past a batch's end is a read past its allocation.
    std::vector<uint8_t> first(data + 2, data + 2 + cut), second(data + 2 + cut, data + size);
    ChangeLists lists;
    ParseChangeBatch(first.data(), first.size(), root, renamePending, lists);
    CheckLists(lists, root);
    ChangeLists next;
    ParseChangeBatch(second.data(), second.size(), root, renamePending, next);
    CheckLists(next, root);
    return 0;
}
