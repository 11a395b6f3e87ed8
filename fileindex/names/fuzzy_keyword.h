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
        Modes(bool pinyinOn = false, bool initialsOn = false, PinyinSpelling spellingOf = {})
            : pinyin(pinyinOn), initials(initialsOn), spelling(spellingOf) {}
        bool pinyin = false;    // the setting "pinyin_search"
        bool initials = false;  // the setting "fuzzy_search": initials and slips
        // The settings "shuangpin_scheme" and "fuzzy_pinyin", for pinyin.
        PinyinSpelling spelling;
    };
    // UTF-8, trimmed of spaces by the caller. False for an empty keyword.
    bool Prepare(std::string_view keyword, Modes modes);

    Modes modes() const { return modes_; }
    // Whether anything but the whole keyword literally can match a row.
    bool forgiving() const { return forgiving_; }
    // False when a name with these letters cannot match in any way but by
    // holding the whole keyword as typed, which the literal search finds.
    // Bit w of `held` clear tells that word w does not stand in the name as
    // typed (words from the 32nd on count as standing there).
    bool MayMatch(const RowLetters& letters, uint32_t held = kAnyHeld) const {
        // One word: its initials or the readings, tested on every row.
        if (oneWord_) {
            return (oneWordInitials_ != 0 && (oneWordInitials_ & ~letters.startsFolded) == 0) ||
                   (widestPinyin_ && widestPinyin_->MayMatch(letters.readings, letters.present()));
        }
        return WordsMayMatch(letters, held);
    }
    // The grade of a name in any way but a slip, or kNone.
    MatchGrade Grade(std::string_view name) const;
    // Whether Grade finds the name in some way, for a name that does not
    // hold the whole keyword literally and whose letters and held words
    // MayMatch tested: only the ways that these letters leave open are tried.
    bool MatchesOtherwise(std::string_view name, const RowLetters& letters, uint32_t held = kAnyHeld) const;
    // The grade of a name that holds the whole keyword literally.
    MatchGrade LiteralGradeOf(std::string_view name) const;

    bool canSlip() const { return canSlip_; }
    bool MaySlip(const RowLetters& letters, uint32_t held = kAnyHeld) const;

    static constexpr uint32_t kAnyHeld = ~0u;
    // The words whose standing in a name is worth a byte search over the
    // names before their letters are tested, as `held` bits: the words of
    // three characters or more without wildcards, of a keyword of several
    // words. A word of one or two characters is told well enough by the
    // letters, and its byte search would stop at most names.
    uint32_t scanned() const { return scanned_; }
    std::string_view word(size_t w) const { return words_[w].folded; }
    // Whether the name holds the keyword with one slip in one of its words.
    bool Slips(std::string_view name) const;

private:
    struct Word {
        std::string folded;
        bool wildcard = false;
        std::string pattern;  // "%word%" for words with LIKE wildcards
        uint32_t needed = 0;  // PresentLetters of the word
        Initials initials;
        uint16_t starts = 0;  // FoldStarts of the initials' needed(), 0 when it spells none
        std::unique_ptr<PinyinKeyword> pinyin;
        std::unique_ptr<PinyinKeyword> pairs;  // pinyin with the 模糊音 pairs, when any is on
        OneSlip slip;
    };
    MatchGrade WordGrade(const Word& word, std::string_view name) const;
    bool WordMatches(const Word& word, std::string_view name, const RowLetters& letters, bool held) const;
    bool InitialsMay(const Word& word, const RowLetters& letters) const;
    // What the quick tests read of a word, kept together as they run on
    // every row; the letter masks as the rows keep them, folded.
    struct Quick {
        uint16_t needed;    // Word::needed
        uint16_t initials;  // Word::starts
        const PinyinKeyword* pinyin;  // the widest of the word's pinyin keywords
    };
    static bool WordMayMatch(const Quick& q, const RowLetters& letters, uint32_t present, bool held) {
        if (held && (q.needed & ~letters.presentFolded) == 0) return true;
        if (q.initials != 0 && (q.initials & ~letters.startsFolded) == 0) return true;
        return q.pinyin && q.pinyin->MayMatch(letters.readings, present);
    }
    // One word matches as typed only where the whole keyword does, which
    // MayMatch leaves to the literal search.
    bool WordsMayMatch(const RowLetters& letters, uint32_t held) const {
        uint32_t present = letters.present();
        for (size_t w = 0; w < quick_.size(); ++w) {
            if (!WordMayMatch(quick_[w], letters, present, w >= 32 || (held >> w & 1))) return false;
        }
        return true;
    }

    Modes modes_;
    std::string whole_;  // folded
    bool wildcard_ = false;
    std::string pattern_;
    std::unique_ptr<PinyinKeyword> wholePinyin_;  // of a keyword of one word
    std::unique_ptr<PinyinKeyword> wholePairs_;   // the same with the 模糊音 pairs, when any is on
    const PinyinKeyword* widestPinyin_ = nullptr;  // wholePairs_ if there is one, else wholePinyin_
    std::vector<Word> words_;
    std::vector<Quick> quick_;  // one per word
    bool forgiving_ = false;
    bool canSlip_ = false;
    uint32_t scanned_ = 0;
    bool oneWord_ = false;
    uint16_t oneWordInitials_ = 0;  // Word::starts of a keyword of one word
};
