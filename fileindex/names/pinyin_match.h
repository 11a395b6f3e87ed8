#pragma once
// Pinyin matching: a keyword typed in Latin letters finds the names whose
// characters spell it, Han characters by a reading's first letter or whole
// reading (the last one possibly cut short), every other character by
// itself. A match may start at any character of the name. With a
// PinyinSpelling, a syllable may also be spelt by its 双拼 codes and by the
// spellings of the 模糊音 pairs.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fileindex/names/pinyin_spelling.h"

class PinyinKeyword {
public:
    // Letters of either case, with digits and ". - _ space" between them as
    // names have them; at most kMaxLength characters. Any other keyword
    // (empty, non-ASCII, no letter, too long) leaves the keyword invalid,
    // and an invalid keyword matches nothing.
    // With a 双拼 scheme a ";" may stand among the letters too.
    bool Prepare(std::string_view keyword, PinyinSpelling spelling = {});
    bool valid() const { return length_ > 0; }
    PinyinSpelling spelling() const { return spelling_; }

    // name: UTF-8. With prefix the match must begin at the first character.
    // Work is linear in the name: one bit per keyword position is carried
    // from character to character, never any back-tracking.
    bool Matches(std::string_view name, bool prefix) const;
    // False when a name with these ReadingLetters cannot match: a test of
    // one mask that spares most names the matching itself.
    bool MayMatch(uint16_t letters) const {
        return letters != 0 && (needed_ & ~letters) == 0 && (letters & firstNeeded_) != 0;
    }
    // The same test, sharper, on what the names in memory keep of a row:
    // `readings` from RunReadingLetters, `present` from PresentLetters. A
    // match that the name does not hold as typed has a character with a
    // reading in it, and without separators in the keyword it stays within
    // one run of the name. With them, a letter that must begin a
    // character's part is a Latin letter of the name or begins a reading.
    bool MayMatch(uint16_t readings, uint32_t present) const {
        if (!spansRuns_) return readings != 0 && (needed_ & ~readings) == 0 && (readings & firstNeeded_) != 0;
        return MayMatchAcrossRuns(readings, present);
    }
    // Memory held while the keyword is in use, for the benchmark's figures.
    size_t bytes() const;

    static constexpr int kMaxLength = 63;

private:
    bool MayMatchAcrossRuns(uint16_t readings, uint32_t present) const;

    struct SyllableMasks {
        uint64_t first;  // positions holding the syllable's first letter
        uint64_t whole;  // positions where the whole syllable is spelt out
        uint64_t tail;   // positions from which the rest of the keyword begins the syllable
        uint16_t length;
        uint16_t otherCount;  // its entries in others_ from otherBegin
        uint32_t otherBegin;
    };
    // A whole spelling of another length than the syllable's own.
    struct OtherWhole {
        uint64_t whole;
        uint32_t length;
    };
    void PrepareSyllable(size_t s, std::string_view lowered, std::vector<OtherSpelling>& spellings);
    void NoteSpelling(std::string_view text, std::string_view syllable);

    int length_ = 0;
    uint16_t needed_ = 0;       // the classes of the keyword that must begin a character's part
    uint16_t firstNeeded_ = 0;  // the class of its first character
    // The same two in the bits of PresentLetters.
    uint32_t neededPresent_ = 0;
    uint32_t firstPresent_ = 0;
    uint16_t firstReading_ = 0;  // firstNeeded_ when a reading can begin with it
    bool spansRuns_ = false;  // the keyword holds a separator
    uint64_t same_[128] = {};  // per ASCII character: the positions holding it
    std::vector<SyllableMasks> syllables_;
    std::vector<OtherWhole> others_;
    PinyinSpelling spelling_;
    // Per letter a-z: the classes of the readings a part of the keyword
    // beginning with it may spell; and whether it can stand inside a spelling.
    uint16_t begins_[26] = {};
    bool follows_[128] = {};
    // One bit per code point of the Basic Multilingual Plane from
    // kRelevantFirst: set when some reading of the character can take part
    // in a match. Most characters of a name are not, and cost one bit test.
    std::vector<uint64_t> relevant_;
    // The same for readings that can begin a match, for when none is under way.
    std::vector<uint64_t> starting_;
};

// What a name offers to pinyin matching: the classes (the 26 letters,
// digits, ". - _ space", folded into 16 bits) its characters can begin with, that is the first
// letters of the readings and the other characters themselves. 0 when no
// character of the UTF-8 name has a reading: then pinyin matching finds
// nothing that literal matching does not.
uint16_t ReadingLetters(std::string_view name);
// The same classes, of the runs of the name (letters, digits and other
// characters between separators) that hold a character with a reading
// only; 0 as well when no character has one.
uint16_t RunReadingLetters(std::string_view name);
