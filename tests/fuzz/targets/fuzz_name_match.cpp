// A keyword against names, as the search box hands them over: literally, by
// pinyin, by initials, with one slip, and all of them together as the
// forgiving reading. The first byte picks the modes; the keyword runs to the
// first line break, and each further line is a name. A keyword is prepared
// once and kept while the next inputs bring the same one, as a search keeps
// it for every name of the table. Besides staying in bounds, the quick tests
// never turn away a name that the matching finds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/names/row_letters.h"
#include "fileindex/names/word_match.h"
#include "tests/fuzz/targets/fuzz_check.h"

namespace {

struct Prepared {
    std::string keyword;
    uint8_t modes = 0;
    std::string folded;
    PinyinKeyword pinyin;
    bool pinyinValid = false;
    Initials initials;
    bool initialsValid = false;
    OneSlip slip;
    bool slipValid = false;
    FuzzyKeyword fuzzy;
    bool fuzzyValid = false;
};

std::unique_ptr<Prepared> Prepare(std::string_view keyword, uint8_t modes) {
    auto p = std::make_unique<Prepared>();
    p->keyword = keyword;
    p->modes = modes;
    p->folded = FoldAsciiCase(keyword);
    p->pinyinValid = p->pinyin.Prepare(keyword);
    p->initialsValid = p->initials.Prepare(keyword);
    p->slipValid = p->slip.Prepare(keyword);
    p->fuzzyValid = p->fuzzy.Prepare(keyword, FuzzyKeyword::Modes{(modes & 1) != 0, (modes & 2) != 0});
    return p;
}

void Parts(const Prepared& p, std::string_view name) {
    (void)LikeMatches(p.folded, FoldAsciiCase(name));
    if (!p.folded.empty() && !HasLikeWildcard(p.folded)) (void)LiteralGrade(name, p.folded);
    if (p.pinyinValid) {
        bool atStart = p.pinyin.Matches(name, true);
        bool anywhere = p.pinyin.Matches(name, false);
        Check(!atStart || anywhere);
        (void)p.pinyin.MayMatch(ReadingLetters(name));
        (void)p.pinyin.MayMatch(RunReadingLetters(name), PresentLetters(name));
    }
    if (p.initialsValid && p.initials.Matches(name)) Check((p.initials.needed() & ~WordStartLetters(name)) == 0);
    if (p.slipValid) (void)p.slip.Matches(name);
}

void Forgiving(const Prepared& p, std::string_view name) {
    if (!p.fuzzyValid) return;
    RowLetters letters = LettersOf(name);
    MatchGrade grade = p.fuzzy.Grade(name);
    if (grade != MatchGrade::kNone && !IsLiteralGrade(grade)) {
        Check(p.fuzzy.MayMatch(letters));
        Check(p.fuzzy.MatchesOtherwise(name, letters));
    }
    if (p.fuzzy.canSlip() && p.fuzzy.Slips(name)) Check(p.fuzzy.MaySlip(letters));
    (void)p.fuzzy.LiteralGradeOf(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static std::unique_ptr<Prepared> kept;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t cut = input.find('\n');
    std::string_view keyword = input.substr(0, cut);
    if (!kept || kept->keyword != keyword || kept->modes != data[0]) kept = Prepare(keyword, data[0]);
    if (cut == std::string_view::npos) return 0;
    for (size_t start = cut + 1; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view name = input.substr(start, end - start);
        Parts(*kept, name);
        Forgiving(*kept, name);
        start = end + 1;
    }
    return 0;
}
