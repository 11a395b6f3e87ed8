#pragma once
// The pieces of forgiving matching that look at one name: where its Latin
// words begin, how well it holds a keyword literally, whether the initials
// of its words spell a keyword, and whether it holds a keyword with one slip
// of a finger. Names are UTF-8 and compared without regard to ASCII case;
// a capital after a small letter begins a word only where the case survived.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileindex/names/match_grade.h"

// True when a Latin word begins at byte `at`: at the start, after a space or
// punctuation (any byte that is not an ASCII letter or digit), at a capital
// after a small letter, and where letters and digits meet.
bool IsWordStart(std::string_view name, size_t at);

// What letters and digits a name holds, one bit each of the 26 letters, one
// for any digit, one for any other character: a keyword needing a bit the
// name lacks cannot stand in it.
uint32_t PresentLetters(std::string_view name);
constexpr uint32_t kDigitBit = 1u << 26;
constexpr uint32_t kOtherBit = 1u << 27;

// The letters that begin a Latin word of the name, one bit each, and
// kDigitBit when a run of digits does: initials needing a bit the name lacks
// cannot stand in it.
uint32_t WordStartLetters(std::string_view name);

// The grade of a name that holds `key` (folded, no wildcards, not empty)
// literally, or kNone.
MatchGrade LiteralGrade(std::string_view name, std::string_view key);

// A keyword read as the initials of consecutive words: each letter begins a
// word, each run of digits begins a run of digits.
class Initials {
public:
    // Letters and digits only, two to 63 parts and one letter; otherwise
    // the keyword spells no initials.
    bool Prepare(std::string_view keyword);
    bool valid() const { return !parts_.empty(); }
    // One pass over the name, the parts matched so far carried as bits from
    // word to word.
    bool Matches(std::string_view name) const;
    // The WordStartLetters that a name spelling these initials has.
    uint32_t needed() const { return needed_; }

private:
    std::vector<std::string> parts_;  // a lowered letter, or a run of digits
    uint32_t needed_ = 0;
    uint64_t letterParts_[26] = {};  // per letter: the parts that are it
    uint64_t digitParts_ = 0;        // the parts that are runs of digits
};

// A keyword held with one edit: a character missing, added or changed, or
// two neighbours swapped. Bit-parallel over the name: two machine words of
// state carried from byte to byte.
class OneSlip {
public:
    // ASCII only, at least four letters, at most 63 characters.
    bool Prepare(std::string_view keyword);
    bool valid() const { return length_ > 0; }
    bool Matches(std::string_view name) const;

private:
    int length_ = 0;
    uint64_t same_[256] = {};  // per lowered byte: the keyword positions holding it
};
