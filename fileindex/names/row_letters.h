#pragma once
// What the names in memory keep of each row for the quick tests that spare
// most rows the matching itself: the classes of pinyin matching, the
// letters its name holds and the letters its words begin with.

#include <cstdint>
#include <string_view>

#pragma pack(push, 2)
struct RowLetters {
    uint16_t readings;  // RunReadingLetters
    uint32_t present;   // PresentLetters
    uint32_t starts;    // WordStartLetters
};
#pragma pack(pop)

RowLetters LettersOf(std::string_view name);
