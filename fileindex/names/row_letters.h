#pragma once
// What the names in memory keep of each row for the quick tests that spare
// most rows the matching itself: the classes of pinyin matching, the
// letters its name holds and the letters its words begin with.

#include <cstdint>
#include <string_view>

// The letter masks (PresentLetters, WordStartLetters: 28 bits) are kept in
// 16 bits a row, each bit standing for a letter and the letter 16 places on
// (a and q, e and u, k and digits, l and other characters). Read back, a mask
// holds every letter the name holds and perhaps its partner: a quick test
// lets through a little more, never less.
constexpr uint16_t FoldLetters(uint32_t bits) { return static_cast<uint16_t>(bits | (bits >> 16)); }
constexpr uint32_t UnfoldLetters(uint16_t folded) { return (folded | (uint32_t{folded} << 16)) & 0x0FFFFFFFu; }

#pragma pack(push, 2)
struct RowLetters {
    uint16_t readings;  // RunReadingLetters
    uint16_t presentFolded;
    uint16_t startsFolded;

    uint32_t present() const { return UnfoldLetters(presentFolded); }  // PresentLetters, or more
    uint32_t starts() const { return UnfoldLetters(startsFolded); }    // WordStartLetters, or more
};
#pragma pack(pop)

RowLetters LettersOf(std::string_view name);
