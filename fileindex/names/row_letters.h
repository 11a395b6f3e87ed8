#pragma once
// What the names in memory keep of each row for the quick tests that spare
// most rows the matching itself: the classes of pinyin matching, the
// letters its name holds and the letters its words begin with.

#include <cstdint>
#include <string_view>

// The letters a name holds (PresentLetters, 28 bits) are kept in 16 bits a
// row, each bit standing for a letter and the letter 16 places on (a and q,
// e and u, k and digits, l and other characters). Read back, the mask holds
// every letter the name holds and perhaps its partner: a quick test lets
// through a little more, never less.
constexpr uint16_t FoldLetters(uint32_t bits) { return static_cast<uint16_t>(bits | (bits >> 16)); }
constexpr uint32_t UnfoldLetters(uint16_t folded) { return (folded | (uint32_t{folded} << 16)) & 0x0FFFFFFFu; }

// The letters that begin its words (WordStartLetters, 27 bits) are kept in
// 16 bits by how often a letter begins a word: a row is turned away by a
// start it lacks, and a letter sharing its bit with a common one would
// seldom be lacking. Digits and the ten commonest first letters keep a bit
// each; the rest share five. Index: the letters a to z, then digits.
constexpr uint8_t kStartBit[27] = {4,  6,  1,  7,  13, 8,  15, 11, 12, 13, 14, 15, 5, 13,
                                   14, 2,  12, 9,  0,  3,  12, 11, 14, 11, 14, 12, 10};

constexpr uint16_t FoldStarts(uint32_t bits) {
    uint16_t folded = 0;
    for (int k = 0; k < 27; ++k) {
        if (bits >> k & 1) folded = static_cast<uint16_t>(folded | 1u << kStartBit[k]);
    }
    return folded;
}

#pragma pack(push, 2)
struct RowLetters {
    uint16_t readings;  // RunReadingLetters
    uint16_t presentFolded;
    uint16_t startsFolded;  // FoldStarts(WordStartLetters)

    uint32_t present() const { return UnfoldLetters(presentFolded); }  // PresentLetters, or more
};
#pragma pack(pop)

RowLetters LettersOf(std::string_view name);
