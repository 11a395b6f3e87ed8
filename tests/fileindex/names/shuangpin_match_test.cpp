// 双拼 and 模糊音 in pinyin matching: each scheme's codes of syllables with
// and without initials, heteronyms, a last single key, Latin words among
// the characters, keywords that must not match; each 模糊音 pair with a
// case and a miss, and the grade of a name only a pair spells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/names/pinyin_match.h"

namespace {

// One keyword tried against one name; the name is written as shown and folded only inside Match,
// so mixed-case names such as "QQ音乐" test the folding as well.
struct Case {
    const char* keyword;
    const char* name;  // UTF-8
    bool matches;
};

// Prepares the keyword under the given spelling (a 双拼 scheme plus a bitmask of 模糊音 pairs) and
// matches it anywhere in the name, not anchored at the first character, because prefix is passed
// as false.
bool Match(const char* keyword, const char* name, PinyinSpelling spelling) {
    PinyinKeyword k;
    k.Prepare(keyword, spelling);
    // Names are held ASCII-folded in the index, so "QQ音乐.exe" is matched as "qq音乐.exe"; skipping
    // the fold would test names the index never stores.
    std::string folded = FoldAsciiCase(name);
    bool matched = k.Matches(folded, false);
    // The quick tests may turn away only names that cannot match.
    RowLetters letters = LettersOf(folded);
    // The pre-test is checked only on a match: it may let through names that later fail, but it
    // must never turn away a name that Matches accepts.
    if (matched) {
        EXPECT_TRUE(k.MayMatch(letters.readings, letters.present())) << keyword << " / " << name;
    }
    return matched;
}

// Runs every case under one scheme with no 模糊音 pairs, so each table shows what the scheme alone
// accepts.
void Check(ShuangpinScheme scheme, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The second field is the pair bitmask; 0 turns every pair off, the same value
        // FuzzyPairsNamed("") gives.
        EXPECT_EQ(c.matches, Match(c.keyword, c.name, PinyinSpelling{scheme, 0}))
            << "scheme " << static_cast<int>(scheme) << ": " << c.keyword << " / " << c.name;
    }
}

// What every scheme keeps: full pinyin, initials and mixes of them.
const std::vector<Case> kEveryScheme = {
    {"nianbao", "年报.docx", true}, {"nb", "年报.docx", true},   {"nianb", "年报.docx", true},
    {"zhongqing", "重庆.docx", true}, {"cq", "重庆.docx", true}, {"qqyinyue", "QQ音乐.exe", true},
};

}  // namespace

// For syllables without an initial, some schemes give two codes, the "o" key or the syllable's own
// first letter, and others only one. Each expected vector is compared whole, so both the codes and
// their order count: Microsoft "an" must come out as "oj" before "aj".
TEST(ShuangpinCodes, ZeroInitialsAndInitialKeysByScheme) {
    struct Code {
        ShuangpinScheme scheme;
        const char* syllable;
        std::vector<std::string> codes;
    };
    using S = ShuangpinScheme;
    // The last two rows expect no codes: no scheme at all, and "ng", which the Microsoft scheme
    // does not code.
    const Code cases[] = {
        {S::kMicrosoft, "an", {"oj", "aj"}}, {S::kMicrosoft, "ou", {"ob"}},       {S::kMicrosoft, "er", {"or", "er"}},
        {S::kMicrosoft, "a", {"oa", "aa"}},  {S::kMicrosoft, "zhong", {"vs"}},    {S::kMicrosoft, "qing", {"q;"}},
        {S::kMicrosoft, "ju", {"ju", "jy"}}, {S::kMicrosoft, "lv", {"ly"}},       {S::kMicrosoft, "yue", {"yt", "yv"}},
        {S::kXiaohe, "an", {"an", "aj"}},    {S::kXiaohe, "a", {"aa"}},           {S::kXiaohe, "ang", {"ah"}},
        {S::kXiaohe, "er", {"er"}},          {S::kXiaohe, "ou", {"ou", "oz"}},    {S::kXiaohe, "shuang", {"ul"}},
        {S::kZiranma, "ai", {"ai", "al"}},   {S::kZiranma, "eng", {"eg"}},        {S::kZiranma, "chuai", {"iy"}},
        {S::kSogou, "en", {"of"}},           {S::kSogou, "o", {"oo"}},            {S::kSogou, "ying", {"y;"}},
        {S::kAbc, "ai", {"ol"}},             {S::kAbc, "zhang", {"ah"}},          {S::kAbc, "chi", {"ei"}},
        {S::kAbc, "shui", {"vm"}},           {S::kPyjj, "ou", {"op"}},            {S::kPyjj, "er", {"oq", "eq"}},
        {S::kPyjj, "chang", {"ug"}},         {S::kPyjj, "shi", {"ii"}},           {S::kNone, "an", {}},
        {S::kMicrosoft, "ng", {}},
    };
    for (const Code& c : cases) {
        // A fresh vector for each case, so every comparison sees only that call's codes.
        std::vector<std::string> codes;
        ShuangpinCodes(c.scheme, c.syllable, codes);
        EXPECT_EQ(c.codes, codes) << static_cast<int>(c.scheme) << " " << c.syllable;
    }
    // Scheme names are matched exactly: "Xiaohe" with a capital, or an empty name, gives kNone.
    EXPECT_EQ(S::kXiaohe, ShuangpinSchemeNamed("xiaohe"));
    EXPECT_EQ(S::kNone, ShuangpinSchemeNamed("Xiaohe"));
    EXPECT_EQ(S::kNone, ShuangpinSchemeNamed(""));
}

// Traced for 年报 (nian bao): n + m for "ian", b + k for "ao" gives "nmbk". Xiaohe's "nmbc" must
// then miss here, as must a cut code such as "vs;", which drops the q of 庆.
TEST(ShuangpinMatch, Microsoft) {
    Check(ShuangpinScheme::kMicrosoft, kEveryScheme);
    Check(ShuangpinScheme::kMicrosoft,
          {// Initials: n + ian, b + ao; zh, ch, sh by their keys.
           {"nmbk", "年报.docx", true},
           {"vsq;", "重庆.docx", true},
           {"uhhl", "上海.txt", true},
           // Without initials: "o" or the syllable's own first letter.
           {"ojqr", "安全.txt", true},
           {"ajqr", "安全.txt", true},
           {"olq;", "爱情.mp3", true},
           {"alq;", "爱情.mp3", true},
           {"ofui", "恩施.jpg", true},
           {"obvb", "欧洲.doc", true},
           // Heteronyms: 重 chong, 长 zhang.
           {"isq;", "重庆.docx", true},
           {"vhig", "长城.txt", true},
           {"ihig", "长城.txt", true},
           // A last single key begins a syllable.
           {"nmb", "年报.docx", true},
           {"vsq", "重庆.docx", true},
           {"oj", "安全.txt", true},
           // Among Latin letters and digits.
           {"qqynyt", "QQ音乐.exe", true},
           {"qqynyv", "QQ音乐.exe", true},
           {"nmbk2026", "年报2026.docx", true},
           // Initials and codes mixed.
           {"nbk", "年报.docx", true},
           {"vsq", "重庆.docx", true},
           // Must not match: another scheme's codes, a cut code in the middle,
           // a code's first key as an initial in the middle.
           {"nmbc", "年报.docx", false},
           {"ojq;", "爱情.mp3", false},
           {"vs;", "重庆.docx", false},
           {"nmbkl", "年报.docx", false},
           {"vq;", "重庆.docx", false}});
}

// Under Xiaohe, "ao" is c, so 年报 becomes "nmbc" and the Microsoft "nmbk" misses; 欧 (ou) may be
// typed "ou" or "oz".
TEST(ShuangpinMatch, Xiaohe) {
    Check(ShuangpinScheme::kXiaohe, kEveryScheme);
    Check(ShuangpinScheme::kXiaohe, {{"nmbc", "年报.docx", true},   {"vsqk", "重庆.docx", true},
                                     {"uhhd", "上海.txt", true},    {"anqr", "安全.txt", true},
                                     {"ajqr", "安全.txt", true},    {"aiqk", "爱情.mp3", true},
                                     {"adqk", "爱情.mp3", true},    {"efui", "恩施.jpg", true},
                                     {"ouvz", "欧洲.doc", true},    {"ozvz", "欧洲.doc", true},
                                     {"isqk", "重庆.docx", true},   {"vhig", "长城.txt", true},
                                     {"nmb", "年报.docx", true},    {"qqybyt", "QQ音乐.exe", true},
                                     {"nmbk", "年报.docx", false},  {"ojqr", "安全.txt", false},
                                     {"vsq;", "重庆.docx", false}});
}

// Ziranma codes "ing" as y, so 重庆 is "vsqy"; the "o"-initial form "olqy" for 爱情 is turned away
// under this scheme.
TEST(ShuangpinMatch, Ziranma) {
    Check(ShuangpinScheme::kZiranma, kEveryScheme);
    Check(ShuangpinScheme::kZiranma, {{"nmbk", "年报.docx", true},  {"vsqy", "重庆.docx", true},
                                      {"anqr", "安全.txt", true},   {"alqy", "爱情.mp3", true},
                                      {"aiqy", "爱情.mp3", true},   {"enui", "恩施.jpg", true},
                                      {"obvb", "欧洲.doc", true},   {"isqy", "重庆.docx", true},
                                      {"vhig", "长城.txt", true},   {"nmb", "年报.docx", true},
                                      {"qqynyt", "QQ音乐.exe", true}, {"nmbc", "年报.docx", false},
                                      {"olqy", "爱情.mp3", false},  {"vsq;", "重庆.docx", false}});
}

// Sogou accepts only the "o" form for 安 ("ojqr"), not "ajqr". Yet "aqr" matches, because the
// single key "a" is taken as the initial of 安 and "qr" as the code of 全.
TEST(ShuangpinMatch, Sogou) {
    Check(ShuangpinScheme::kSogou, kEveryScheme);
    Check(ShuangpinScheme::kSogou, {{"nmbk", "年报.docx", true},  {"vsq;", "重庆.docx", true},
                                    {"ojqr", "安全.txt", true},   {"olq;", "爱情.mp3", true},
                                    {"ofui", "恩施.jpg", true},   {"obvb", "欧洲.doc", true},
                                    {"isq;", "重庆.docx", true},  {"ihig", "长城.txt", true},
                                    {"nmb", "年报.docx", true},   {"qqynyt", "QQ音乐.exe", true},
                                    {"ajqr", "安全.txt", false},  {"aqr", "安全.txt", true},
                                    {"nmbc", "年报.docx", false}});
}

// ABC puts zh on a, ch on e and sh on v. 长城 as zhang cheng is "ah" + "eg" = "aheg", while "ahog"
// misses.
TEST(ShuangpinMatch, Abc) {
    Check(ShuangpinScheme::kAbc, kEveryScheme);
    Check(ShuangpinScheme::kAbc, {{"nwbk", "年报.docx", true},  {"asqy", "重庆.docx", true},
                                  {"vhhl", "上海.txt", true},   {"ojqp", "安全.txt", true},
                                  {"olqy", "爱情.mp3", true},   {"ofvi", "恩施.jpg", true},
                                  {"obab", "欧洲.doc", true},   {"esqy", "重庆.docx", true},
                                  {"ahog", "长城.txt", false},  {"aheg", "长城.txt", true},
                                  {"nwb", "年报.docx", true},   {"qqycym", "QQ音乐.exe", true},
                                  {"nmbk", "年报.docx", false}, {"vsqy", "重庆.docx", false}});
}

// For 上海 (shang hai), sh is i and "ang" is g, and only "ighs" matches; the two tries with other
// keys for "ai" both miss.
TEST(ShuangpinMatch, Pyjj) {
    Check(ShuangpinScheme::kPyjj, kEveryScheme);
    Check(ShuangpinScheme::kPyjj, {{"njbd", "年报.docx", true},  {"vyqq", "重庆.docx", true},
                                   {"igfs", "上海.txt", false},  {"igts", "上海.txt", false},
                                   {"ighs", "上海.txt", true},   {"ofqc", "安全.txt", true},
                                   {"afqc", "安全.txt", true},   {"osqq", "爱情.mp3", true},
                                   {"orii", "恩施.jpg", true},   {"opvp", "欧洲.doc", true},
                                   {"uyqq", "重庆.docx", true},  {"vgut", "长城.txt", true},
                                   {"njb", "年报.docx", true},   {"qqylyx", "QQ音乐.exe", true},
                                   {"nmbk", "年报.docx", false}, {"vsq;", "重庆.docx", false}});
}

// With no scheme, strings that are valid codes in the schemes above match nothing, since none of
// these names is spelled that way in full pinyin or initials.
TEST(ShuangpinMatch, NoSchemeKeepsCodesOut) {
    Check(ShuangpinScheme::kNone, {{"nmbk", "年报.docx", false}, {"vsq;", "重庆.docx", false}, {"ojqr", "安全.txt", false}});
}

// Each case runs with its pair setting and then again with no pairs, where every keyword must
// miss. The true cases thus need their pair, and the false ones show that the pair stays within
// its own sounds.
TEST(FuzzyPinyin, EachPairWithACaseAndAMiss) {
    struct PairCase {
        const char* pairs;
        const char* keyword;
        const char* name;
        bool matches;
    };
    // The three pair-combination rows show that pairs apply together but only when switched on:
    // "liangbao" for 年报 needs both n=l and ian=iang, so "z=zh|ian=iang" still misses.
    const PairCase cases[] = {
        {"z=zh", "zongqing", "重庆.docx", true},     {"z=zh", "congqing", "重庆.docx", false},
        {"z=zh", "zangsan", "张三.txt", true},      {"c=ch", "cangceng", "长城.txt", true},
        {"c=ch", "sangceng", "长城.txt", false},     {"s=sh", "sanghai", "上海.txt", true},
        {"s=sh", "zanghai", "上海.txt", false},      {"n=l", "lianbao", "年报.docx", true},
        {"n=l", "rianbao", "年报.docx", false},      {"n=l", "nvyou", "旅游.doc", true},
        {"f=h", "fubei", "湖北.txt", true},          {"f=h", "pubei", "湖北.txt", false},
        {"r=l", "lenmin", "人民.txt", true},         {"r=l", "nenmin", "人民.txt", false},
        {"an=ang", "changang", "长安.txt", true},    {"an=ang", "changen", "长安.txt", false},
        {"en=eng", "shenhuo", "生活.txt", true},     {"en=eng", "shanhuo", "生活.txt", false},
        {"in=ing", "yingyue", "音乐.mp3", true},     {"in=ing", "yangyue", "音乐.mp3", false},
        {"ian=iang", "niangbao", "年报.docx", true}, {"ian=iang", "niongbao", "年报.docx", false},
        {"uan=uang", "anquang", "安全.txt", true},   {"uan=uang", "anqiang", "安全.txt", false},
        // Initials too, and pairs together.
        {"n=l", "lb", "年报.docx", true},            {"z=zh|n=l", "zongqing", "重庆.docx", true},
        {"z=zh|ian=iang", "liangbao", "年报.docx", false},
        {"n=l|ian=iang", "liangbao", "年报.docx", true},
        // A pair not switched on, or a pair set wrong, does nothing.
        {"", "lianbao", "年报.docx", false},         {"n = l", "lianbao", "年报.docx", false},
    };
    for (const PairCase& c : cases) {
        // The pair setting is a "|"-separated list turned into a bitmask. A setting with spaces,
        // as in "n = l", names no pair and so adds nothing.
        PinyinSpelling spelling{ShuangpinScheme::kNone, FuzzyPairsNamed(c.pairs)};
        EXPECT_EQ(c.matches, Match(c.keyword, c.name, spelling)) << c.pairs << ": " << c.keyword << " / " << c.name;
        // Without the pairs, none of them matches.
        EXPECT_FALSE(Match(c.keyword, c.name, PinyinSpelling{})) << c.keyword << " / " << c.name;
    }
}

TEST(FuzzyPinyin, PairsWorkOnTheSchemesCodes) {
    // Pairs also rewrite the syllables a scheme codes: with n=l on, 年 read as lian is typed "lm"
    // under Microsoft.
    const PinyinSpelling ms{ShuangpinScheme::kMicrosoft, FuzzyPairsNamed("z=zh|n=l")};
    EXPECT_TRUE(Match("zsq;", "重庆.docx", ms));    // zong
    EXPECT_TRUE(Match("lmbk", "年报.docx", ms));    // lian
    EXPECT_FALSE(Match("lmbk", "年报.docx", PinyinSpelling{ShuangpinScheme::kMicrosoft, 0}));
    // Only the pair that covers the changed initial helps: c=ch does nothing for "zsq;", where 重
    // needs z=zh.
    EXPECT_FALSE(Match("zsq;", "重庆.docx", PinyinSpelling{ShuangpinScheme::kMicrosoft, FuzzyPairsNamed("c=ch")}));
}

// A name reached only through a pair grades kPinyinPair, below kPinyin. 连 is itself read lian, so
// "lianbao" on 连报 stays kPinyin, and a literal hit grades kWhole.
TEST(FuzzyPinyin, ANameOnlyAPairSpellsGradesBelowPinyin) {
    FuzzyKeyword::Modes modes;
    modes.pinyin = true;
    modes.initials = true;
    modes.spelling = PinyinSpelling{ShuangpinScheme::kXiaohe, FuzzyPairsNamed("z=zh|n=l")};
    struct GradeCase {
        const char* keyword;
        const char* name;
        MatchGrade grade;
    };
    // "lianbao xls" has two space-separated parts; the one part that needs a pair gives the whole
    // name the kPinyinPair grade.
    const GradeCase cases[] = {
        {"lianbao", "年报.docx", MatchGrade::kPinyinPair}, {"nianbao", "年报.docx", MatchGrade::kPinyin},
        {"lianbao", "连报.docx", MatchGrade::kPinyin},     {"nmbc", "年报.docx", MatchGrade::kPinyin},
        {"lmbc", "年报.docx", MatchGrade::kPinyinPair},    {"zongqing", "重庆.docx", MatchGrade::kPinyinPair},
        {"lianbao xls", "年报 xls", MatchGrade::kPinyinPair}, {"lianbao", "lianbao.txt", MatchGrade::kWhole},
        {"lianbao", "年度.docx", MatchGrade::kNone},
    };
    for (const GradeCase& c : cases) {
        FuzzyKeyword k;
        // Every keyword here must prepare under these modes, or its grade would say nothing.
        ASSERT_TRUE(k.Prepare(c.keyword, modes));
        std::string folded = FoldAsciiCase(c.name);
        EXPECT_EQ(c.grade, k.Grade(folded)) << c.keyword << " / " << c.name;
        // For grades reached through readings, both the pre-test and the check on the name's
        // letters must accept the name; literal grades are left out of this check.
        if (c.grade != MatchGrade::kNone && !IsLiteralGrade(c.grade)) {
            EXPECT_TRUE(k.MayMatch(LettersOf(folded))) << c.keyword;
            EXPECT_TRUE(k.MatchesOtherwise(folded, LettersOf(folded))) << c.keyword;
        }
    }
}

// Bits follow the order of the full list below: z=zh is bit 0 and n=l is bit 3, so "z=zh|n=l"
// gives 0b1001.
TEST(FuzzyPinyin, PairSettingIsReadLeniently) {
    EXPECT_EQ(0, FuzzyPairsNamed(""));
    EXPECT_EQ(0b1001, FuzzyPairsNamed("z=zh|n=l"));
    // Empty segments, a reversed pair, an unknown name and a repeat of z=zh still leave 0b1001.
    EXPECT_EQ(0b1001, FuzzyPairsNamed("|n=l||z=zh|zh=z|bogus"));
    // Naming every pair sets each of the low kFuzzyPairCount bits.
    EXPECT_EQ((1 << kFuzzyPairCount) - 1,
              FuzzyPairsNamed("z=zh|c=ch|s=sh|n=l|f=h|r=l|an=ang|en=eng|in=ing|ian=iang|uan=uang"));
}
