// The setting "exclude_folders" as found in the settings file, and folded
// paths tested against the list it makes: the first line is the setting,
// each further line a path. The list's quick tests (names told by their
// length, a few folder prefixes) must answer as a plain reading of the
// entries does: the shortest part of the path that some entry leaves out.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "tests/fuzz/targets/fuzz_check.h"

namespace {

// Where `entry` (normalized) ends the part of `path` it leaves out, or 0.
size_t PlainPart(const std::wstring& entry, std::wstring_view path) {
    if (ExcludedFolders::IsFolderEntry(entry)) return path.substr(0, entry.size()) == entry ? entry.size() : 0;
    size_t last = path.rfind(L'\\');
    if (last == std::wstring_view::npos) return 0;
    std::wstring_view folders = path.substr(0, last + 1);
    for (size_t at = folders.find(entry); at != std::wstring_view::npos; at = folders.find(entry, at + 1)) {
        size_t end = at + entry.size();
        if ((at == 0 || folders[at - 1] == L'\\') && end < folders.size() && folders[end] == L'\\') return end + 1;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring input(data, data + size);
    size_t cut = std::min(input.find(L'\n'), input.size());
    std::vector<std::wstring> entries = ExcludedFolders::Split(std::wstring_view(input).substr(0, cut));
    for (size_t i = 0; i < entries.size(); ++i) {
        std::wstring normalized = ExcludedFolders::Normalized(entries[i]);
        Check(!normalized.empty());
        for (size_t j = 0; j < i; ++j) Check(normalized != ExcludedFolders::Normalized(entries[j]));
    }
    Check(ExcludedFolders::Split(ExcludedFolders::Join(entries)) == entries);
    const ExcludedFolders excluded(entries);
    for (size_t start = cut + 1; start < input.size();) {
        size_t end = std::min(input.find(L'\n', start), input.size());
        std::wstring path = LowerKeepWide(std::wstring_view(input).substr(start, end - start));
        size_t expected = 0;
        for (const std::wstring& entry : excluded.entries()) {
            size_t part = PlainPart(entry, path);
            if (part != 0 && (expected == 0 || part < expected)) expected = part;
        }
        size_t part = excluded.LeftOutPart(path);
        Check(part == expected);
        Check(part == 0 || (part <= path.size() && path[part - 1] == L'\\'));
        start = end + 1;
    }
    return 0;
}
