#include <gtest/gtest.h>

#include "catalog/sysinfo/text.h"

TEST(ElfHash, WideMatchesKnownValues) {
    EXPECT_EQ(ElfHashWide(L""), 0);
    EXPECT_EQ(ElfHashWide(L"a"), 0x61);
    EXPECT_EQ(ElfHashWide(L"ab"), 0x672);
    // Long texts fold the top nibble back in and stay below 2^28.
    int32_t h = ElfHashWide(L"c:\\program files\\quendo\\quendo.exe");
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 0x10000000);
}

TEST(ElfHash, BytesSignExtendHighBytes) {
    EXPECT_EQ(ElfHashBytes(std::string("\xC4", 1)), 0x0FFFFF34);
    EXPECT_EQ(ElfHashBytes("ab"), 0x672);
    // A byte 0x80 adds 0xFFFFFF80, not 0x80: the results must differ from the
    // unsigned reading of the same bytes.
    EXPECT_NE(ElfHashBytes("\x80"), 0x80);
    // The UTF-8 of a Chinese path hashes the same every time (row ids).
    std::string utf8 = WideToUtf8(L"c:\\文档\\报告.doc");
    EXPECT_EQ(ElfHashBytes(utf8), ElfHashBytes(utf8));
}

TEST(MatchPathPattern, Cases) {
    struct Case {
        const wchar_t* path;
        const wchar_t* pattern;
        bool match;
    } cases[] = {
        {L"c:\\temp\\a.exe", L"\\temp", true},   // backslash: anywhere in the path
        {L"c:\\temp\\a.exe", L"\\tmp", false},
        {L"c:\\temp\\a.exe", L"d:", false},      // prefix over the shorter length
        {L"c:", L"c:\\temp", true},              // a path that begins the pattern
        {L"c:\\temp\\a.exe", L"c:\\temp", true},
        {L"anything", L"", true},                // empty pattern matches all
        {L"", L"c:", true},
        {L"C:\\Temp", L"c:\\temp", false},       // exact code units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchPathPattern(c.path, c.pattern), c.match) << c.path << " / " << c.pattern;
    }
}

TEST(TextConversion, GbkRoundTripsChinese) {
    std::string gbk = WideToGbk(L"计算器");
    EXPECT_EQ(gbk, "\xBC\xC6\xCB\xE3\xC6\xF7");
    EXPECT_EQ(GbkToWide(gbk), L"计算器");
    EXPECT_EQ(GbkToWide(""), L"");
    EXPECT_EQ(WideToGbk(L""), "");
    EXPECT_EQ(WideToGbk(L"abc"), "abc");
}

TEST(TextConversion, Utf8HandlesCjkAndSurrogatePairs) {
    std::wstring text = L"我的文档 \U0001F600 x";
    std::string utf8 = WideToUtf8(text);
    EXPECT_EQ(utf8.substr(0, 3), "\xE6\x88\x91");
    EXPECT_EQ(Utf8ToWide(utf8), text);
    EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(LowerKeepWide, FoldsAsciiOnly) {
    EXPECT_EQ(LowerKeepWide(std::wstring_view(L"C:\\Program Files\\QQ.EXE")), L"c:\\program files\\qq.exe");
    // Full-width letters, CJK and accented letters stay as they are.
    EXPECT_EQ(LowerKeepWide(std::wstring_view(L"ＡＢＣ计算器ÄÖ")), L"ＡＢＣ计算器ÄÖ");
    EXPECT_EQ(LowerKeepWide(L'Z'), L'z');
    EXPECT_EQ(LowerKeepWide(L'['), L'[');
    EXPECT_EQ(LowerKeepWide(L'@'), L'@');
}

TEST(TrimSpaces, RemovesOnlyPlainSpacesAtBothEnds) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"  qq  ", L"qq"}, {L"    ", L""}, {L"", L""}, {L"\tqq\t", L"\tqq\t"},
        {L" a b ", L"a b"}, {L"\x3000qq", L"\x3000qq"},  // ideographic space stays
    };
    for (const auto& c : cases) {
        std::wstring s = c.in;
        TrimSpaces(s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(HexUpper, HighNibbleFirst) {
    const unsigned char bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
    EXPECT_EQ(HexUpper(bytes, sizeof bytes), "001FA0FF");
    EXPECT_EQ(HexUpper(bytes, 0), "");
}
