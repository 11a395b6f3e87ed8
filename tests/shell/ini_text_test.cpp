// Setting one key in an ini file's text, as the profile functions read it
// back: replaced in place, added where the section ends, a section added at
// the end, and nothing else of the file changed.
#include <gtest/gtest.h>

#include <string>

#include "shell/ini_text.h"

namespace {

struct Case {
    const char* what;
    const char* text;
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
};

const Case kCases[] = {
    {"empty file", "", "participation", "a", "1", "[participation]\r\na=1\r\n"},
    {"replaced in place", "[participation]\r\na=1\r\nb=2\r\n", "participation", "a", "9",
     "[participation]\r\na=9\r\nb=2\r\n"},
    {"names fold case and spaces", "[ Participation ]\r\n  A  = 1\r\n", "participation", "a", "2",
     "[ Participation ]\r\na=2\r\n"},
    {"added after the section's last line", "[participation]\r\na=1\r\n\r\n[other]\r\nx=1\r\n", "participation", "b",
     "2", "[participation]\r\na=1\r\nb=2\r\n\r\n[other]\r\nx=1\r\n"},
    {"the same key in another section stays", "[other]\r\na=1\r\n[participation]\r\nb=2\r\n", "participation", "a", "3",
     "[other]\r\na=1\r\n[participation]\r\nb=2\r\na=3\r\n"},
    {"a missing section at the end", "[other]\r\nx=1", "participation", "a", "1",
     "[other]\r\nx=1\r\n\r\n[participation]\r\na=1\r\n"},
    {"bare line breaks kept as lines", "[participation]\na=1\nb=2\n", "participation", "b", "3",
     "[participation]\r\na=1\r\nb=3\r\n"},
    {"line breaks in a value cannot add keys", "[participation]\r\na=1\r\n", "participation", "a", "x\r\n[evil]\nk=v",
     "[participation]\r\na=x  [evil] k=v\r\n"},
    {"only the first of a doubled key", "[participation]\r\na=1\r\na=2\r\n", "participation", "a", "3",
     "[participation]\r\na=3\r\na=2\r\n"},
    {"a key that only starts alike is another", "[participation]\r\nab=1\r\n", "participation", "a", "2",
     "[participation]\r\nab=1\r\na=2\r\n"},
    {"comments and lines without = stay", "; note\r\n[participation]\r\nplain\r\na=1\r\n", "participation", "a", "",
     "; note\r\n[participation]\r\nplain\r\na=\r\n"},
    // GBK: the trail byte of 报 (0xB1 0xA8) and of others never reads as '=' or a break.
    {"double-byte text passes whole", "[participation]\r\nlast=\xB1\xA8\xB8\xE6\r\n", "participation", "new",
     "\xC4\xEA\xB6\xC8", "[participation]\r\nlast=\xB1\xA8\xB8\xE6\r\nnew=\xC4\xEA\xB6\xC8\r\n"},
};

std::wstring Widened(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

}  // namespace

TEST(IniText, SetsOneKeyAndLeavesTheRest) {
    for (const Case& c : kCases) {
        EXPECT_EQ(WithIniValue<char>(c.text, c.section, c.key, c.value), c.expected) << c.what;
        // The UTF-16 text takes the same edit (double-byte bytes widened one by one still hold no break).
        EXPECT_EQ(WithIniValue<wchar_t>(Widened(c.text), Widened(c.section), Widened(c.key), Widened(c.value)),
                  Widened(c.expected))
            << c.what;
    }
}
