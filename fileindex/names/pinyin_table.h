#pragma once
// The Mandarin readings of Han characters, tones dropped and "ü" written
// "v", compiled into the program: nothing is read at run time.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SyllableSpan {
    const uint16_t* begin;
    const uint16_t* end;
};

// The number of the character's set of readings, or -1 when it has none.
int ReadingSetOf(uint32_t codePoint);
// The syllables of a reading set, as numbers for SyllableText.
SyllableSpan SyllablesOf(int readingSet);
size_t SyllableCount();
size_t ReadingSetCount();
// Sets bit (c - first) of bits[k] for every character c below first + 64 ×
// bits[k].size() whose reading set's value in `sets` (ReadingSetCount long)
// has bit k: one pass over the table marks both.
void MarkCharacters(const std::vector<uint8_t>& sets, uint32_t first, std::vector<uint64_t>* const (&bits)[2]);
std::string_view SyllableText(uint16_t syllable);
// The table's size in the program, for the figures of the build and the benchmark.
size_t PinyinTableBytes();
