// Prints the compiled reading table, one character a line ("4E50 le yue"),
// for pinyin_table_test.py to hold against the Unicode Han database.
#include <cstdio>

#include "fileindex/names/pinyin_table.h"

int main() {
    for (uint32_t c = 0; c < 0x40000; ++c) {
        int set = ReadingSetOf(c);
        if (set < 0) continue;
        std::printf("%04X", static_cast<unsigned>(c));
        SyllableSpan span = SyllablesOf(set);
        for (const uint16_t* s = span.begin; s != span.end; ++s) {
            std::string_view text = SyllableText(*s);
            std::printf(" %.*s", static_cast<int>(text.size()), text.data());
        }
        std::printf("\n");
    }
    std::printf("table bytes %u\n", static_cast<unsigned>(PinyinTableBytes()));
    return 0;
}
