#pragma once
// A keyword prepared for forgiving matching: its words in any order, each
// word literally, by the initials of Latin words or by pinyin; and, when
// nothing else matched, with one slip of a finger.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileindex/names/match_grade.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/names/row_letters.h"
#include "fileindex/names/word_match.h"

class FuzzyKeyword {
public:
    struct Modes {
        bool pinyin = false;    // the setting "pinyin_search"
        bool initials = false;  // the setting "fuzzy_search": initials and slips
    };
    // UTF-8, trimmed of spaces by the caller. False for an empty keyword.
    bool Prepare(std::string_view keyword, Modes modes);

    // Whether anything but the whole keyword literally can match a row.
    bool forgiving() const { return forgiving_; }
    bool MayMatch(const RowLetters& letters) const;
    // The grade of a name in any way but a slip, or kNone.
    MatchGrade Grade(std::string_view name) const;
    // The grade of a name that holds the whole keyword literally.
    MatchGrade LiteralGradeOf(std::string_view name) const;

    bool canSlip() const { return canSlip_; }
    bool MaySlip(const RowLetters& letters) const;
    // Whether the name holds the keyword with one slip in one of its words.
    bool Slips(std::string_view name) const;

private:
    struct Word {
        std::string folded;
        bool wildcard = false;
        std::string pattern;  // "%word%" for words with LIKE wildcards
        uint32_t needed = 0;  // PresentLetters of the word
        Initials initials;
        std::unique_ptr<PinyinKeyword> pinyin;
        OneSlip slip;
    };
    MatchGrade WordGrade(const Word& word, std::string_view name) const;
    bool WordMayMatch(const Word& word, const RowLetters& letters) const;

    std::string whole_;  // folded
    bool wildcard_ = false;
    std::string pattern_;
    std::unique_ptr<PinyinKeyword> wholePinyin_;
    std::vector<Word> words_;
    bool forgiving_ = false;
    bool canSlip_ = false;
};
