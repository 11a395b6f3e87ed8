/*
 * Tests how KeywordFilters::Parse splits a typed keyword into name words, extension filters (the
 * "ext:" and "*." forms) and path words (words holding a backslash), and how the parsed filters
 * then judge names and paths. Each test parses keyword strings and checks the accessors, or the
 * verdicts from KeepsExtension, FolderVerdict, NameKept and KeepsPath, against a table of cases.
 * Extensions come back lowercased with a leading dot, and a word that is no proper filter stays a
 * name word exactly as typed.
 */
#include "fileindex/names/keyword_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(KeywordFilters, ParsesFilterWordsApartFromNameWords) {
    struct Case {
        std::string keyword;
        // The name words joined by single spaces, so "  data   report  " gives "data report".
        std::string words;
        Words extensions;
        Words pathWords;
    } cases[] = {
        {"预算", "预算", {}, {}},
        {"ext:xlsx 预算", "预算", {".xlsx"}, {}},
        {"预算 EXT:XLSX", "预算", {".xlsx"}, {}},
        {"ext:pdf;docx report", "report", {".pdf", ".docx"}, {}},
        {"ext:.pdf;.DOCX", "", {".pdf", ".docx"}, {}},
        {"*.txt 会议", "会议", {".txt"}, {}},
        {"*.TXT;md", "", {".txt", ".md"}, {}},
        {"ext:tar.gz", "", {".tar.gz"}, {}},
        {"ext:pdf; ", "", {".pdf"}, {}},  // the next extension not typed yet
        {"ext:;;pdf;;", "", {".pdf"}, {}},
        {"项目\\计划", "", {}, {"项目\\计划"}},
        {"D:\\ Report", "report", {}, {"d:\\"}},
        {"\\", "", {}, {"\\"}},
        {"工作\\报告 ext:docx 2024", "2024", {".docx"}, {"工作\\报告"}},
        {"  data   report  ", "data report", {}, {}},
        // No proper filter: the word is a name word as typed.
        {"ext:", "ext:", {}, {}},
        {"ext:;", "ext:;", {}, {}},
        {"*.", "*.", {}, {}},
        {"*", "*", {}, {}},
        {"*.*", "*.*", {}, {}},
        {"ext:p*f", "ext:p*f", {}, {}},
        {"ext:pdf;a|b", "ext:pdf;a|b", {}, {}},
        {"ext:a/b", "ext:a/b", {}, {}},
        {"text:pdf", "text:pdf", {}, {}},
        {"report.pdf", "report.pdf", {}, {}},
        // A filter word that holds a backslash but no proper extension is a path word.
        {"ext:a\\b", "", {}, {"ext:a\\b"}},
        {"*.pdf\\x", "", {}, {"*.pdf\\x"}},
        {"", "", {}, {}},
        {"   ", "", {}, {}},
    };
    for (const Case& c : cases) {
        KeywordFilters f = KeywordFilters::Parse(c.keyword);
        EXPECT_EQ(f.words(), c.words) << c.keyword;
        EXPECT_EQ(f.extensions(), c.extensions) << c.keyword;
        EXPECT_EQ(f.pathWords(), c.pathWords) << c.keyword;
        // empty() counts only filters: a keyword of name words alone, such as "report", is empty.
        EXPECT_EQ(f.empty(), c.extensions.empty() && c.pathWords.empty()) << c.keyword;
    }
}

// Keywords no user types: each gives a bounded answer, the filters capped.
TEST(KeywordFilters, HostileKeywordsStayBounded) {
    // Five hundred extensions in one filter exceed kMostExtensions, so the later "*.a" and "*.b"
    // find no room and stay name words.
    std::string many = "ext:";
    for (int i = 0; i < 500; ++i) many += "e" + std::to_string(i) + ";";
    KeywordFilters f = KeywordFilters::Parse(many + " *.a *.b");
    EXPECT_EQ(f.extensions().size(), KeywordFilters::kMostExtensions);
    EXPECT_EQ(f.words(), "*.a *.b");  // no room left: name words

    std::string paths;
    // Forty path words exceed kMostPathWords; the last one, "a\39", falls back among the name
    // words.
    for (int i = 0; i < 40; ++i) paths += "a\\" + std::to_string(i) + " ";
    f = KeywordFilters::Parse(paths);
    EXPECT_EQ(f.pathWords().size(), KeywordFilters::kMostPathWords);
    EXPECT_NE(f.words().find("a\\39"), std::string::npos);

    // Eleven bytes with zero bytes inside: the zero in "p\0f" spoils the extension, while the path
    // word keeps its zero byte.
    const std::string zero("ext:p\0f \\\0x", 11);
    f = KeywordFilters::Parse(zero);
    EXPECT_TRUE(f.extensions().empty());
    ASSERT_EQ(f.pathWords().size(), 1u);
    EXPECT_EQ(f.pathWords()[0], std::string("\\\0x", 3));

    // High bytes that form no complete character pass through unchanged into an extension, a path
    // word and a name word.
    const std::string broken = "ext:\xff\xfe \xe9\xa1\\ \xc3";
    f = KeywordFilters::Parse(broken);
    EXPECT_EQ(f.extensions(), Words{".\xff\xfe"});
    EXPECT_EQ(f.pathWords(), Words{"\xe9\xa1\\"});
    EXPECT_EQ(f.words(), "\xc3");
    // Once an extension filter exists, a name with no extension at all is turned away.
    EXPECT_FALSE(f.KeepsExtension(""));

    // A single word of a million backslashes still parses and still gives a folder verdict.
    std::string huge(1 << 20, '\\');
    f = KeywordFilters::Parse(huge);
    EXPECT_EQ(f.FolderVerdict("c:\\a\\"), KeywordFilters::kNoName);
}

TEST(KeywordFilters, ExtensionsKeepNamesEndingInThem) {
    KeywordFilters f = KeywordFilters::Parse("ext:pdf;docx");
    struct Case {
        const char* name;
        bool kept;
    } cases[] = {{"a.pdf", true},  {"a.docx", true},   {"a.doc", false}, {"apdf", false},
                 {".pdf", false},  {"a.pdf.txt", false}, {"pdf", false}, {"报告.docx", true}};
    for (const Case& c : cases) EXPECT_EQ(f.KeepsExtension(c.name), c.kept) << c.name;
    // Without any extension filter, every name is kept.
    EXPECT_TRUE(KeywordFilters::Parse("report").KeepsExtension("x.bin"));
}

// Words that begin with a drive match only at the start of a path.
TEST(KeywordFilters, DriveWordsAreAnchored) {
    struct Case {
        const char* keyword;
        // For example, "D:\Work report" anchors on the word "d:\work", which is 7 bytes long.
        size_t bytes;  // 0: not anchored
    } cases[] = {{"d:\\", 3},         {"D:\\Work report", 7}, {"d:\\ c:\\a\\b", 6},
                 {"d:\\ 工作\\报告", 0}, {"report", 0},          {"ext:pdf", 0},
                 {":\\", 0},           {"1:\\", 0},            {"\\d:", 0}};
    for (const Case& c : cases) {
        KeywordFilters f = KeywordFilters::Parse(c.keyword);
        EXPECT_EQ(f.anchored(), c.bytes > 0) << c.keyword;
        EXPECT_EQ(f.anchoredBytes(), c.bytes) << c.keyword;
    }
}

// A path word lies in the folder, or reaches from the folder's end into the name.
TEST(KeywordFilters, PathWordsMatchFolderAndName) {
    struct Case {
        const char* keyword;
        const char* folder;
        const char* name;
        // The part of a path word after its last backslash must begin the name: "\报告" keeps
        // "报告.txt" but not "年度报告.txt". The part before it must end a folder, so "工作x" fails.
        bool kept;
    } cases[] = {
        {"工作\\报告", "d:\\docs\\工作\\", "报告2024.docx", true},
        {"工作\\报告", "d:\\docs\\工作\\", "会议.docx", false},
        {"工作\\报告", "d:\\工作\\报告\\", "anything.txt", true},
        {"工作\\报告", "d:\\我的工作\\", "报告.txt", true},
        {"工作\\报告", "d:\\工作\\sub\\", "报告.txt", false},
        {"工作\\报告", "d:\\工作x\\", "报告.txt", false},
        {"d:\\", "d:\\a\\", "x.txt", true},
        {"d:\\", "c:\\d\\", "x.txt", false},
        {"c:\\d:\\", "c:\\d\\", "x.txt", false},
        {"\\报告", "c:\\a\\", "报告.txt", true},
        {"\\报告", "c:\\a\\", "年度报告.txt", false},
        {"项目\\计划", "c:\\项目\\", "计划.txt", true},
        {"项目\\计划 d:\\", "c:\\项目\\", "计划.txt", false},
        {"项目\\计划 c:\\", "c:\\项目\\", "计划.txt", true},
        {"a\\b\\c", "x:\\a\\b\\", "c.txt", true},
        {"a\\b\\c", "x:\\a\\", "b", false},
    };
    for (const Case& c : cases) {
        KeywordFilters f = KeywordFilters::Parse(c.keyword);
        // Both routes must agree: a folder verdict followed by NameKept, and KeepsPath on the
        // joined path.
        EXPECT_EQ(f.NameKept(f.FolderVerdict(c.folder), c.name), c.kept) << c.keyword << " " << c.folder << c.name;
        EXPECT_EQ(f.KeepsPath(std::string(c.folder) + c.name), c.kept) << c.keyword << " " << c.folder << c.name;
    }
}

}  // namespace
