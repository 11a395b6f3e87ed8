// A keyword against a name, as the search box hands both over: literally,
// by pinyin, by initials, with one slip, and all of them together as the
// forgiving reading. The first byte picks the modes; the keyword runs to the
// first line break, the name is the rest. Besides staying in bounds, the
// quick tests never turn away a name that the matching finds.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/names/row_letters.h"
#include "fileindex/names/word_match.h"

namespace {

void Check(bool ok) {
    if (!ok) abort();
}

void Parts(std::string_view keyword, std::string_view name) {
    std::string folded = FoldAsciiCase(keyword);
    (void)LikeMatches(folded, FoldAsciiCase(name));
    if (!folded.empty() && !HasLikeWildcard(folded)) (void)LiteralGrade(name, folded);

    PinyinKeyword pinyin;
    if (pinyin.Prepare(keyword)) {
        bool atStart = pinyin.Matches(name, true);
        bool anywhere = pinyin.Matches(name, false);
        Check(!atStart || anywhere);
        uint16_t letters = ReadingLetters(name);
        if (anywhere && letters != 0) (void)pinyin.MayMatch(letters);
        (void)pinyin.MayMatch(RunReadingLetters(name), PresentLetters(name));
    }
    Initials initials;
    if (initials.Prepare(keyword) && initials.Matches(name)) Check((initials.needed() & ~WordStartLetters(name)) == 0);
    OneSlip slip;
    if (slip.Prepare(keyword)) (void)slip.Matches(name);
}

void Forgiving(std::string_view keyword, std::string_view name, uint8_t modes) {
    FuzzyKeyword fuzzy;
    if (!fuzzy.Prepare(keyword, FuzzyKeyword::Modes{(modes & 1) != 0, (modes & 2) != 0})) return;
    RowLetters letters = LettersOf(name);
    MatchGrade grade = fuzzy.Grade(name);
    if (grade != MatchGrade::kNone && !IsLiteralGrade(grade)) {
        Check(fuzzy.MayMatch(letters));
        Check(fuzzy.MatchesOtherwise(name, letters));
    }
    if (fuzzy.canSlip() && fuzzy.Slips(name)) Check(fuzzy.MaySlip(letters));
    (void)fuzzy.LiteralGradeOf(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t cut = input.find('\n');
    std::string_view keyword = input.substr(0, cut);
    std::string_view name = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    Parts(keyword, name);
    Forgiving(keyword, name, data[0]);
    return 0;
}
