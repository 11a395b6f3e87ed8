#pragma once
// The ways besides full pinyin in which a keyword may spell a syllable: the
// 双拼 codes of a scheme and the spellings the 模糊音 pairs allow.

#include <string>
#include <string_view>
#include <vector>

#include "fileindex/names/fuzzy_pinyin.h"
#include "fileindex/names/shuangpin_schemes.h"

struct PinyinSpelling {
    ShuangpinScheme scheme = ShuangpinScheme::kNone;
    FuzzyPairs pairs = 0;

    bool any() const { return scheme != ShuangpinScheme::kNone || pairs != 0; }
    // One number for all of it, for the keys of kept answers.
    int code() const { return static_cast<int>(scheme) | pairs << 3; }
    bool operator==(const PinyinSpelling& o) const { return scheme == o.scheme && pairs == o.pairs; }
    bool operator!=(const PinyinSpelling& o) const { return !(*this == o); }
};

// The settings "shuangpin_scheme" and "fuzzy_pinyin", as read from the file.
PinyinSpelling PinyinSpellingNamed(std::string_view scheme, std::string_view pairs);

struct OtherSpelling {
    std::string text;
    // A 双拼 code is typed whole or by its first key as the keyword's last;
    // a spelling in full pinyin also by its first letter, as an initial.
    bool code;
};
// Appends the other spellings of a syllable: its variants by the pairs in
// full pinyin, then the scheme's codes of the syllable and of each variant.
void OtherSpellings(std::string_view syllable, PinyinSpelling spelling, std::vector<OtherSpelling>& out);
