// Look-ups in the generated reading table.
#include "fileindex/names/pinyin_table.h"

#include <algorithm>

#include "fileindex/names/pinyin_table_data.h"

using namespace pinyin_data;

namespace {

// Code points from kFirst fall into pages of 64, with one bit of a page's mask for each code
// point.
constexpr uint32_t kPage = 64;

}  // namespace

int ReadingSetOf(uint32_t codePoint) {
    if (codePoint < kFirst) return -1;
    uint32_t page = (codePoint - kFirst) / kPage;
    // Past the last page, or on a page that kPageOf marks 0, no character has a reading; otherwise
    // kPageOf holds the filled page's index plus one.
    if (page >= kPageCount || kPageOf[page] == 0) return -1;
    uint32_t filled = kPageOf[page] - 1u;
    uint64_t bits = kPageBits[filled];
    uint32_t bit = (codePoint - kFirst) % kPage;
    if (!((bits >> bit) & 1u)) return -1;
    // The entry is the page's base plus the number of set bits below the asked bit: with bits 0, 2
    // and 5 set, asking for bit 5 reads kEntries[kPageBase + 2].
    uint64_t below = bits & ((uint64_t{1} << bit) - 1u);
    return kEntries[kPageBase[filled] + static_cast<uint32_t>(__builtin_popcountll(below))];
}

SyllableSpan SyllablesOf(int readingSet) {
    // An out-of-range set, such as -1 from ReadingSetOf, gives an empty span.
    if (readingSet < 0 || static_cast<uint32_t>(readingSet) >= kSetCount) return {kSetItems, kSetItems};
    return {kSetItems + kSetStart[readingSet], kSetItems + kSetStart[readingSet + 1]};
}

size_t SyllableCount() { return kSyllableCount; }

size_t ReadingSetCount() { return kSetCount; }

void MarkCharacters(const std::vector<uint8_t>& sets, uint32_t first, std::vector<uint64_t>* const (&bits)[2]) {
    // Pages that start at or past end cannot reach either vector and are not visited.
    uint64_t end = first + uint64_t{kPage} * std::max(bits[0]->size(), bits[1]->size());
    for (uint32_t page = 0; page < kPageCount && kFirst + uint64_t{page} * kPage < end; ++page) {
        if (kPageOf[page] == 0) continue;
        uint32_t filled = kPageOf[page] - 1u;
        uint32_t entry = kPageBase[filled];
        // rest loses its lowest bit each time entry advances, so both walk the page's characters
        // in order of code point.
        for (uint64_t rest = kPageBits[filled]; rest != 0; rest &= rest - 1, ++entry) {
            uint8_t marks = sets[kEntries[entry]];
            if (marks == 0) continue;
            uint32_t c = kFirst + page * kPage + static_cast<uint32_t>(__builtin_ctzll(rest));
            if (c < first) continue;
            for (int k = 0; k < 2; ++k) {
                size_t word = (c - first) / 64;
                if ((marks >> k & 1) && word < bits[k]->size()) (*bits[k])[word] |= uint64_t{1} << ((c - first) % 64);
            }
        }
    }
}

std::string_view SyllableText(uint16_t syllable) {
    if (syllable >= kSyllableCount) return {};
    // The view runs to the next zero byte, which PinyinTableBytes counts as the +1 for each text.
    return std::string_view(kSyllableText + kSyllableStart[syllable]);
}

size_t PinyinTableBytes() {
    size_t filled = 0;
    for (uint32_t p = 0; p < kPageCount; ++p) filled += kPageOf[p] != 0;
    size_t entries = 0;
    if (filled) entries = kPageBase[filled - 1] + static_cast<size_t>(__builtin_popcountll(kPageBits[filled - 1]));
    size_t text = 0;
    for (uint32_t s = 0; s < kSyllableCount; ++s) text += SyllableText(static_cast<uint16_t>(s)).size() + 1;
    return text + sizeof(uint16_t) * (kSyllableCount + kSetCount + 1 + kSetStart[kSetCount] + kPageCount + entries) +
           (sizeof(uint64_t) + sizeof(uint32_t)) * filled;
}
