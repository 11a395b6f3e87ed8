// Gathering the other spellings of a syllable.
#include "fileindex/names/pinyin_spelling.h"

PinyinSpelling PinyinSpellingNamed(std::string_view scheme, std::string_view pairs) {
    return PinyinSpelling{ShuangpinSchemeNamed(scheme), FuzzyPairsNamed(pairs)};
}

// out is not cleared here; the full-pinyin variants are appended first, marked as not being codes,
// and the 双拼 codes come after them, marked as codes.
void OtherSpellings(std::string_view syllable, PinyinSpelling spelling, std::vector<OtherSpelling>& out) {
    std::vector<std::string> variants;
    FuzzyVariants(syllable, spelling.pairs, variants);
    for (const std::string& v : variants) out.push_back(OtherSpelling{v, false});
    // With no scheme, only the variants that the fuzzy pairs allow are added.
    if (spelling.scheme == ShuangpinScheme::kNone) return;
    std::vector<std::string> codes;
    ShuangpinCodes(spelling.scheme, syllable, codes);
    for (const std::string& v : variants) ShuangpinCodes(spelling.scheme, v, codes);
    for (std::string& c : codes) out.push_back(OtherSpelling{std::move(c), true});
}
