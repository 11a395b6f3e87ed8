#pragma once
// The reading table that tools/pinyin_table.py generates at build time from
// the Unicode Han database; only fileindex/names/pinyin_table.cpp reads it.

#include <cstdint>

namespace pinyin_data {

extern const uint32_t kFirst;          // code point of the first page
extern const uint32_t kPageCount;      // pages of 64 code points from kFirst
extern const uint32_t kSyllableCount;
extern const uint32_t kSetCount;
extern const char kSyllableText[];     // the syllables, each followed by a zero byte
extern const uint16_t kSyllableStart[];  // offset of each syllable in kSyllableText
extern const uint16_t kSetStart[];     // kSetCount + 1 offsets into kSetItems
extern const uint16_t kSetItems[];     // the syllables of each reading set
extern const uint16_t kPageOf[];       // per page: 0 when empty, else 1 + its number below
extern const uint64_t kPageBits[];     // per filled page: which of its code points have readings
extern const uint32_t kPageBase[];     // per filled page: the index of its first entry
extern const uint16_t kEntries[];      // per character with readings: its reading set

}  // namespace pinyin_data
