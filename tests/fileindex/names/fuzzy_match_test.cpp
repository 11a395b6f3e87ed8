#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/name_table.h"

namespace {

constexpr MatchGrade kWhole = MatchGrade::kWhole;
constexpr MatchGrade kStart = MatchGrade::kStart;
constexpr MatchGrade kWordStart = MatchGrade::kWordStart;
constexpr MatchGrade kElsewhere = MatchGrade::kElsewhere;
constexpr MatchGrade kInitials = MatchGrade::kInitials;
constexpr MatchGrade kPinyin = MatchGrade::kPinyin;
constexpr MatchGrade kSlip = MatchGrade::kSlip;
constexpr MatchGrade kNone = MatchGrade::kNone;

struct Case {
    const char* keyword;
    const char* name;  // UTF-8
    bool fuzzy;        // the setting "fuzzy_search"
    MatchGrade grade;
};

// The grade a search gives the name: slips are tried only where nothing
// else matched. The quick tests on a row's letters must never turn away a
// name that matches.
MatchGrade GradeOf(const Case& c) {
    FuzzyKeyword k;
    if (!k.Prepare(c.keyword, FuzzyKeyword::Modes{true, c.fuzzy})) return kNone;
    RowLetters letters = LettersOf(c.name);
    MatchGrade grade = k.Grade(c.name);
    if (grade != kNone) {
        if (!IsLiteralGrade(grade) || grade != k.LiteralGradeOf(c.name)) {
            EXPECT_TRUE(k.MayMatch(letters)) << c.keyword;
        }
        return grade;
    }
    if (!k.canSlip() || !k.Slips(c.name)) return kNone;
    EXPECT_TRUE(k.MaySlip(letters)) << c.keyword << " / " << c.name;
    return kSlip;
}

}  // namespace

TEST(FuzzyMatch, Keywords) {
    const Case cases[] = {
        // Words in any order, each in any way; on whatever the setting.
        {"2024 report", "Quarterly Report 2024.xlsx", true, kElsewhere},
        {"2024 report", "Quarterly Report 2024.xlsx", false, kElsewhere},
        {"nd bg", "年度报告.docx", true, kPinyin},
        {"报告 2023", "2023年度报告.pdf", true, kElsewhere},
        {"report 年度", "年度Report.docx", false, kElsewhere},
        {"wc 聊天", "微信WeChat聊天记录.txt", true, kInitials},
        {"plan abp", "Annual Budget Plan.xlsx", true, kInitials},
        {"report  2024", "Quarterly Report 2024.xlsx", true, kElsewhere},
        // The whole keyword as typed still grades as today's literal match.
        {"report 2024", "Quarterly Report 2024.xlsx", true, kWordStart},
        {"report", "REPORT.docx", true, kWhole},
        {"report.docx", "report.docx", true, kWhole},
        {"quar", "Quarterly Report.xlsx", true, kStart},
        {"rep", "Quarterly Report.xlsx", true, kWordStart},
        {"port", "Quarterly Report.xlsx", true, kElsewhere},
        {"re_ort", "Quarterly Report.xlsx", true, kElsewhere},
        // Initials of Latin words, digits included.
        {"qr2024", "Quarterly Report 2024.xlsx", true, kInitials},
        {"qr20", "Quarterly Report 2024.xlsx", true, kInitials},
        {"vsc", "Visual Studio Code.lnk", true, kInitials},
        {"VSC", "visual studio code.lnk", true, kInitials},
        {"abp", "Annual Budget Plan.xlsx", true, kInitials},
        {"sc", "Microsoft Visual Studio Code", true, kInitials},
        {"r2", "report2024.doc", true, kInitials},
        {"mfn", "my-file_name(1).txt", true, kInitials},
        {"abc", "a.b.c", true, kInitials},
        {"qr", "QuarterlyReport.xlsx", true, kInitials},  // camel case
        {"wc", "微信WeChat.exe", true, kInitials},
        // Pinyin stays as it was.
        {"ndbg", "年度报告.docx", true, kPinyin},
        {"ndbg", "年度报告.docx", false, kPinyin},
        // One slip of each kind, for keywords of four letters or more.
        {"photshop", "Adobe Photoshop.lnk", true, kSlip},    // missing
        {"photosshop", "Adobe Photoshop.lnk", true, kSlip},  // added
        {"phitoshop", "Adobe Photoshop.lnk", true, kSlip},   // changed
        {"phootshop", "Adobe Photoshop.lnk", true, kSlip},   // swapped
        {"photoshpo", "Adobe Photoshop.lnk", true, kSlip},   // swapped at the end
        {"hpotoshop", "Adobe Photoshop.lnk", true, kSlip},   // swapped at the start
        {"wrod", "word.txt", true, kSlip},
        {"budgte plan", "Annual Budget Plan.xlsx", true, kSlip},
        // Keywords that must not match.
        {"phatoshap", "Adobe Photoshop.lnk", true, kNone},  // two slips
        {"wrd", "word.txt", true, kNone},                   // too short to slip
        {"photshop", "Adobe Photoshop.lnk", false, kNone},
        {"vsc", "Visual Studio Code.lnk", false, kNone},
        {"qr2024", "Quarterly Report 2024.xlsx", false, kNone},
        {"vcs", "Visual Studio Code.lnk", true, kNone},     // initials in order
        {"abp", "Annual Plan Budget.xlsx", true, kNone},
        {"vc", "Visual Studio Code.lnk", true, kNone},      // of consecutive words
        {"qr24", "Quarterly Report 2024.xlsx", true, kNone},  // digits begin a run
        {"qr", "quarterlyreport.xlsx", true, kNone},       // folded: no camel case left
        {"report 2025", "Quarterly Report 2024.xlsx", true, kNone},
        {"budgte plon", "Annual Budget Plan.xlsx", true, kNone},  // a slip in two words
        {"xyz", "Visual Studio Code.lnk", true, kNone},
        {"nd xyz", "年度报告.docx", true, kNone},
        {"   ", "Quarterly Report 2024.xlsx", true, kNone},
        {"", "Quarterly Report 2024.xlsx", true, kNone},
        {"quarterly report 2024 xlsx and more", "Quarterly Report 2024.xlsx", true, kNone},
        {"quarterlyreport2024xlsxquarterlyreport2024xlsxquarterlyreport2024xlsx", "Quarterly Report 2024.xlsx", true,
         kNone},
        {"ab", "Annual Budget Plan.xlsx", true, kInitials},
        {"a1", "a.txt", true, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(GradeOf(c)), static_cast<int>(c.grade))
            << "\"" << c.keyword << "\" in \"" << c.name << "\" fuzzy " << c.fuzzy;
    }
}

// One table with rows of equal priority in every grade: they come whole
// name first, then by start, word start, elsewhere, initials and pinyin; a
// higher priority still comes before all. Slips only when nothing else
// matched.
TEST(FuzzyMatch, RowsOfEqualPriorityComeInGradeOrder) {
    const char* names[] = {"热跑.txt", "roaming editor pack.txt", "myreport.txt", "year report.txt",
                           "report of the year.txt", "rep.txt", "zzz.txt", "older rep.txt"};
    std::vector<NameRow> rows;
    int32_t id = 1;
    for (const char* name : names) {
        int64_t priority = std::string(name) == "older rep.txt" ? (int64_t{1} << 32) + 100000 : 100000;
        rows.push_back(NameRow{0, id++, name, std::string("c:\\d\\") + name, priority, false});
    }
    NameTable table;
    table.Add(rows);
    table.SettleOrder();
    FuzzyKeyword k;
    ASSERT_TRUE(k.Prepare("rep", FuzzyKeyword::Modes{true, true}));
    std::vector<std::string> got;
    std::vector<MatchGrade> grades;
    for (const NameHit& hit : table.Find("rep", false, true, 16, nullptr, &k)) {
        got.push_back(hit.path.substr(5));
        grades.push_back(hit.grade);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"older rep.txt", "rep.txt", "report of the year.txt", "year report.txt",
                                             "myreport.txt", "roaming editor pack.txt", "热跑.txt"}));
    EXPECT_EQ(grades, (std::vector<MatchGrade>{kWordStart, kWhole, kStart, kWordStart, kElsewhere, kInitials, kPinyin}));

    // Without the setting, the initials drop out and the rest stay.
    FuzzyKeyword plain;
    ASSERT_TRUE(plain.Prepare("rep", FuzzyKeyword::Modes{true, false}));
    EXPECT_EQ(table.Find("rep", false, true, 16, nullptr, &plain).size(), 6u);

    FuzzyKeyword slip;
    ASSERT_TRUE(slip.Prepare("yaer", FuzzyKeyword::Modes{true, true}));
    std::vector<NameHit> slips = table.Find("yaer", false, true, 16, nullptr, &slip);
    ASSERT_EQ(slips.size(), 2u);
    EXPECT_EQ(slips[0].grade, kSlip);
    EXPECT_FALSE(slips[0].literal);
    // A keyword that one row holds as typed takes no slips along.
    ASSERT_TRUE(slip.Prepare("year", FuzzyKeyword::Modes{true, true}));
    EXPECT_EQ(table.Find("year", false, true, 16, nullptr, &slip).size(), 2u);
    ASSERT_TRUE(slip.Prepare("zzzz", FuzzyKeyword::Modes{true, true}));
    EXPECT_EQ(table.Find("zzzz", false, true, 16, nullptr, &slip).size(), 1u);
}
