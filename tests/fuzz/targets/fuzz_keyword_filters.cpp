// A keyword as the search box hands it over, split into its filter words
// and name words, then a folder and a name against the filters. The keyword
// runs to the first line break, the folder to the next, the name is the
// rest. Besides staying in bounds: the filters are capped, and the verdict
// on folder and name agrees with the test of the whole path.

#include <cstdint>
#include <string>
#include <string_view>

#include "fileindex/names/keyword_filters.h"
#include "fileindex/names/like_pattern.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string_view keyword = input.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    cut = rest.find('\n');
    std::string folder = FoldAsciiCase(rest.substr(0, cut));
    std::string name = FoldAsciiCase(cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1));

    KeywordFilters f = KeywordFilters::Parse(keyword);
    Check(f.extensions().size() <= KeywordFilters::kMostExtensions);
    Check(f.pathWords().size() <= KeywordFilters::kMostPathWords);
    Check(f.words().size() <= keyword.size());
    (void)f.KeepsExtension(name);
    // A folder as the names in memory hold it: ending in a backslash, and a
    // name holding none.
    if (name.find('\\') == std::string::npos) {
        folder += '\\';
        Check(f.NameKept(f.FolderVerdict(folder), name) == f.KeepsPath(folder + name));
    }
    return 0;
}
