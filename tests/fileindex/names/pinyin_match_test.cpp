#include "fileindex/names/pinyin_match.h"

#include <gtest/gtest.h>

#include <string>

#include "fileindex/names/like_pattern.h"
#include "fileindex/names/pinyin_table.h"

namespace {

struct Case {
    const char* keyword;
    const char* name;  // UTF-8
    bool matches;
};

// Names are matched as the index holds them: ASCII folded, UTF-8.
bool Match(const char* keyword, const char* name, bool prefix = false) {
    PinyinKeyword k;
    k.Prepare(keyword);
    std::string folded = FoldAsciiCase(name);
    bool matched = k.Matches(folded, prefix);
    // The pre-test may rule out only what cannot match (names without
    // readings are left to literal matching).
    if (matched && ReadingLetters(folded) != 0) {
        EXPECT_TRUE(k.MayMatch(ReadingLetters(folded))) << keyword << " / " << name;
    }
    return matched;
}

}  // namespace

TEST(PinyinMatch, Keywords) {
    const Case cases[] = {
        // Initials, whole readings, and both mixed at syllable boundaries,
        // the last syllable possibly cut short.
        {"jsq", "计算器", true},
        {"jisuanqi", "计算器", true},
        {"jisq", "计算器", true},
        {"jsuanqi", "计算器", true},
        {"jisuan", "计算器", true},
        {"jisua", "计算器", true},
        {"JSQ", "计算器", true},
        {"jiSuanQi", "计算器", true},
        {"nianbao", "年报.docx", true},
        {"ndbg", "年度报告.docx", true},
        {"huiyi", "会议纪要.txt", true},
        {"cqly", "重庆旅游.doc", true},
        {"jsb", "记事本", true},
        // From any character on, and ending anywhere.
        {"sq", "计算器", true},
        {"suanq", "计算器", true},
        {"bg", "年度报告.docx", true},
        {"baogao.do", "年度报告.docx", true},
        // Other characters stand for themselves, in any case.
        {"qqyy", "QQ音乐", true},
        {"qqyinyue", "QQ音乐", true},
        {"wd2010", "文档2010.doc", true},
        {"wd2010.doc", "文档2010.doc", true},
        {"win7xt", "Win7系统", true},
        {"xt-bf", "系统-备份", true},
        {"xt_bf", "系统_备份", true},
        {"xt bf", "系统 备份", true},
        {"wd 2010", "文档2010.doc", false},
        {"wd2011", "文档2010.doc", false},
        // Every reading of a character with several.
        {"cq", "重庆", true},
        {"zq", "重庆", true},
        {"chongqing", "重庆", true},
        {"yinyue", "音乐", true},
        {"yinle", "音乐", true},
        {"yh", "银行", true},
        {"yx", "银行", true},
        {"changcheng", "长城", true},
        {"zhangcheng", "长城", true},
        // "ü" is typed "v", also where it is written "u".
        {"lv", "旅游", true},
        {"lu", "旅游", false},
        {"nvhai", "女孩", true},
        {"juzi", "句子", true},
        {"jvzi", "句子", true},
        {"xvexi", "学习", true},
        {"xuexi", "学习", true},
        // A syllable split in the wrong place, a letter too many, a reading cut
        // short before the end, an initial that is not the first letter.
        {"jsqq", "计算器", false},
        {"jisuaqi", "计算器", false},
        {"jiusanqi", "计算器", false},
        {"jisuanq i", "计算器", false},
        {"hsq", "计算器", false},
        {"isuan", "计算器", false},
        {"nbao", "年度报告", false},
        {"ndgb", "年度报告", false},
        {"lse", "绿色", true},
        {"luse", "绿色", true},  // 绿 is also read lu
        {"lvse", "绿色", true},
        {"lise", "绿色", false},
        // Characters from the extension blocks (U+3400, U+20000 on).
        {"qiu", "\xE3\x90\x80", true},  // U+3400, read qiu
        {"tu", "\xE3\x90\x80", false},
        {"hwj", "\xF0\xA0\x80\x80文件", true},  // U+20000, read he
        {"kwj", "\xF0\xA0\x80\x80文件", false},
        {"zhe", "\xF0\xAA\x9A\xA5", true},  // U+2A6A5, read zhe
        // Names without any Chinese match as they literally do.
        {"report", "annual_Report.docx", true},
        {"rpt", "annual_report.docx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.matches, Match(c.keyword, c.name)) << c.keyword << " / " << c.name;
}

// The extension-block cases above rest on these readings.
TEST(PinyinMatch, ExtensionFixturesHaveTheExpectedReadings) {
    auto readings = [](uint32_t c) {
        std::string all;
        SyllableSpan span = SyllablesOf(ReadingSetOf(c));
        for (const uint16_t* s = span.begin; s != span.end; ++s) all += std::string(SyllableText(*s)) + " ";
        return all;
    };
    EXPECT_EQ("qiu ", readings(0x3400));
    EXPECT_EQ("he ", readings(0x20000));
    EXPECT_EQ("zhe ", readings(0x2A6A5));
}

TEST(PinyinMatch, PrefixModeAnchorsAtTheFirstCharacter) {
    EXPECT_TRUE(Match("j", "计算器", true));
    EXPECT_FALSE(Match("s", "计算器", true));
    EXPECT_TRUE(Match("s", "计算器", false));
    EXPECT_TRUE(Match("qqy", "QQ音乐", true));
}

TEST(PinyinMatch, KeywordsThatAreNotPinyinMatchNothing) {
    const std::string keywords[] = {"", "计算", "j计", "js%", "j's", "3", "2010", ".", "  ", "jsq\xE4", std::string(64, 'j')};
    for (const std::string& keyword : keywords) {
        PinyinKeyword k;
        EXPECT_FALSE(k.Prepare(keyword)) << keyword;
        EXPECT_FALSE(k.Matches("计算器 jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj 2010", false))
            << keyword;
    }
    PinyinKeyword longest;
    EXPECT_TRUE(longest.Prepare(std::string(PinyinKeyword::kMaxLength, 'j')));
    EXPECT_TRUE(longest.Matches(std::string(PinyinKeyword::kMaxLength, 'j'), false));
}

// Broken UTF-8 and characters without readings end a match and never read
// past the name.
TEST(PinyinMatch, BrokenNamesAreBoundedAndBreakMatches) {
    const Case cases[] = {
        {"jsq", "计\xFF算器", false},
        {"jsq", "计\xE7\xAE", false},
        {"sq", "计\xE7\xAE算器", true},
        {"jsq", "计é算器", false},
        {"jsq", "\xF0", false},
        {"jsq", "计算\xE5\x99", false},
    };
    for (const Case& c : cases) {
        PinyinKeyword k;
        k.Prepare(c.keyword);
        std::string name(c.name);
        EXPECT_EQ(c.matches, k.Matches(name, false)) << c.keyword;
    }
}

TEST(PinyinMatch, ReadingLettersTellWhetherPinyinCanAddAnything) {
    EXPECT_EQ(0u, ReadingLetters("annual report 2010.docx"));
    EXPECT_EQ(0u, ReadingLetters("é\xFF"));
    EXPECT_NE(0u, ReadingLetters("a计"));
    PinyinKeyword k;
    k.Prepare("jsq");
    EXPECT_TRUE(k.MayMatch(ReadingLetters("计算器")));
    EXPECT_FALSE(k.MayMatch(ReadingLetters("计算")));
    EXPECT_FALSE(k.MayMatch(ReadingLetters("算器")));
}

// The longest keyword carried through a long name of partial matches.
TEST(PinyinMatch, LongestKeywordOverALongName) {
    std::string name;
    for (int i = 0; i < 1000; ++i) name += "计计计j";
    PinyinKeyword k;
    ASSERT_TRUE(k.Prepare(std::string(PinyinKeyword::kMaxLength - 1, 'j') + "x"));
    EXPECT_FALSE(k.Matches(name, false));
    name += "计x";
    EXPECT_TRUE(k.Matches(name, false));
}
