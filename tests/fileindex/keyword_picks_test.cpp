/*
 * Tests KeywordPicks, which remembers for each category the entry chosen for a keyword, and the
 * search that puts that pick first. The first tests use an instance over a scratch folder. Learn
 * stores a pick. Pick answers with the exact keyword's pick, or else with the pick of the newest
 * keyword that the typed text begins. Renamed, ForgetEntry and ClearAll change what is stored, and
 * a new instance over the same folder reads back what was written. PicksInSearch uses the shared
 * Instance over an index fixture and clears it on both sides of each test.
 */
#include "fileindex/keyword_picks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/index_search.h"
#include "fileindex/picks_file.h"
#include "infra/win/file_replace.h"
#include "tests/fileindex/index_fixture.h"
#include "tests/support/scratch.h"

namespace {

const std::wstring kDoc = L"document";

// Traced: "  REP " is trimmed and folded to "rep" and finds its own pick. "re" and "r" begin both
// "rep" and "repo", so the newer one, repo, wins. "report" begins no learned keyword, so it gives
// nothing, and so do blank and empty text.
TEST(KeywordPicks, ExactKeywordFirstThenTheNewestItBegins) {
    ScratchFolder folder;
    KeywordPicks picks(folder.path());
    picks.Learn(kDoc, L"rep", L"c:\\a\\report b.docx");
    picks.Learn(kDoc, L"repo", L"c:\\a\\report c.docx");
    picks.Learn(kDoc, L"budget", L"c:\\a\\budget.xlsx");
    struct Case {
        const wchar_t* keyword;
        const wchar_t* pick;
    } cases[] = {
        {L"rep", L"c:\\a\\report b.docx"},   {L"  REP ", L"c:\\a\\report b.docx"},
        {L"repo", L"c:\\a\\report c.docx"},  {L"re", L"c:\\a\\report c.docx"},  // repo was learned last
        {L"r", L"c:\\a\\report c.docx"},     {L"b", L"c:\\a\\budget.xlsx"},
        {L"report", L""},                    {L"x", L""},
        {L"   ", L""},                       {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(picks.Pick(kDoc, c.keyword), c.pick) << WideToUtf8(c.keyword);
    // Picks are kept per category, so kDoc's "rep" is not seen from any other.
    EXPECT_EQ(picks.Pick(L"music", L"rep"), L"");
    EXPECT_EQ(picks.Pick(L"nonsense", L"rep"), L"");

    // Used again, rep is the newest; a newer pick for a keyword replaces its old one.
    picks.Learn(kDoc, L"REP", L"c:\\a\\report d.docx");
    // "REP" folds to "rep", so relearning it replaces that keyword's pick and makes it the newest.
    // The count stays at three: rep, repo and budget.
    EXPECT_EQ(picks.Pick(kDoc, L"re"), L"c:\\a\\report d.docx");
    EXPECT_EQ(picks.Pick(kDoc, L"rep"), L"c:\\a\\report d.docx");
    EXPECT_EQ(picks.size(kDoc), 3u);
    picks.Learn(L"nonsense", L"rep", L"c:\\x");
    // A blank keyword is not learned, as the unchanged count after it shows.
    picks.Learn(kDoc, L"  ", L"c:\\x");
    EXPECT_EQ(picks.size(kDoc), 3u);
}

// No keyword begins another.
std::wstring Key(size_t i) { return L"k" + std::to_wstring(i) + L"."; }

// The category is filled to kMostPerCategory, and Key(0) is used again. Three more keywords then
// push out the three least recently used, Keys 1, 2 and 3, and the count stays at the limit.
TEST(KeywordPicks, KeptAcrossRestartsAndTheLeastRecentlyUsedGoFirst) {
    ScratchFolder folder;
    {
        KeywordPicks picks(folder.path());
        for (size_t i = 0; i < KeywordPicks::kMostPerCategory; ++i)
            picks.Learn(kDoc, Key(i), L"c:\\f\\" + std::to_wstring(i) + L".txt");
        picks.Learn(kDoc, Key(0), L"c:\\f\\again.txt");  // used again: no longer the oldest
        for (size_t i = KeywordPicks::kMostPerCategory; i < KeywordPicks::kMostPerCategory + 3; ++i)
            picks.Learn(kDoc, Key(i), L"c:\\f\\" + std::to_wstring(i) + L".txt");
        // The limit is per category, so this pick in "software" evicts nothing from kDoc.
        picks.Learn(L"software", L"qq", L"c:\\program files\\qq\\qq.exe");
        EXPECT_EQ(picks.size(kDoc), KeywordPicks::kMostPerCategory);
    }
    // The inner scope has ended, so this instance can only know what the first one wrote to the
    // folder.
    KeywordPicks again(folder.path());
    EXPECT_EQ(again.size(kDoc), KeywordPicks::kMostPerCategory);
    for (size_t gone : {1, 2, 3}) EXPECT_EQ(again.Pick(kDoc, Key(gone)), L"") << gone;
    EXPECT_EQ(again.Pick(kDoc, Key(0)), L"c:\\f\\again.txt");
    EXPECT_EQ(again.Pick(kDoc, Key(4)), L"c:\\f\\4.txt");
    EXPECT_EQ(again.Pick(kDoc, Key(9)), L"c:\\f\\9.txt");
    EXPECT_EQ(again.Pick(kDoc, Key(2002)), L"c:\\f\\2002.txt");
    EXPECT_EQ(again.Pick(L"software", L"q"), L"c:\\program files\\qq\\qq.exe");
}

TEST(KeywordPicks, RenamesForgettingAndClearing) {
    ScratchFolder folder;
    KeywordPicks picks(folder.path());
    picks.Learn(kDoc, L"plan", L"c:\\work\\plan.docx");
    picks.Learn(kDoc, L"notes", L"c:\\work\\sub\\notes.txt");
    picks.Learn(kDoc, L"other", L"c:\\workshop\\other.txt");
    picks.Learn(L"picture", L"plan", L"c:\\work\\plan.docx");
    // The old path matches whatever its case, and the new name comes back with its ASCII letters
    // folded. Every category holding the path follows the rename.
    picks.Renamed(L"C:\\Work\\Plan.docx", L"C:\\Work\\计划.docx");
    EXPECT_EQ(picks.Pick(kDoc, L"plan"), L"c:\\work\\计划.docx");
    EXPECT_EQ(picks.Pick(L"picture", L"plan"), L"c:\\work\\计划.docx");
    // A folder rename moves every path under it. c:\workshop only shares the text "c:\work" and
    // not a folder, so it stays.
    picks.Renamed(L"c:\\work", L"c:\\done");  // the folder: everything under it follows
    EXPECT_EQ(picks.Pick(kDoc, L"plan"), L"c:\\done\\计划.docx");
    EXPECT_EQ(picks.Pick(kDoc, L"notes"), L"c:\\done\\sub\\notes.txt");
    EXPECT_EQ(picks.Pick(kDoc, L"other"), L"c:\\workshop\\other.txt");
    EXPECT_EQ(KeywordPicks(folder.path()).Pick(kDoc, L"notes"), L"c:\\done\\sub\\notes.txt");

    // Forgetting an entry drops it from every category, which leaves only notes and other. That is
    // why ClearAll reports 2.
    picks.ForgetEntry(L"c:\\done\\计划.docx");
    EXPECT_EQ(picks.Pick(kDoc, L"plan"), L"");
    EXPECT_EQ(picks.Pick(L"picture", L"plan"), L"");
    EXPECT_EQ(picks.Pick(kDoc, L"notes"), L"c:\\done\\sub\\notes.txt");
    EXPECT_EQ(picks.ClearAll(), 2u);
    EXPECT_EQ(picks.Pick(kDoc, L"o"), L"");
    EXPECT_EQ(KeywordPicks(folder.path()).size(kDoc), 0u);
}

// A damaged file gives no picks, and the next change writes it whole again.
TEST(KeywordPicks, DamagedFilesGiveNoPicks) {
    ScratchFolder folder;
    // The path of kDoc's file, which is read and written here as raw bytes.
    const std::wstring file = PicksFilePath(folder.path(), kDoc);
    {
        KeywordPicks picks(folder.path());
        picks.Learn(kDoc, L"a", L"c:\\a.txt");
        picks.Learn(kDoc, L"b", L"c:\\b.txt");
    }
    const std::string whole = ReadFileBytes(file);
    ASSERT_EQ(ReadPicksFile(file).size(), 2u);
    // A copy of the file with one letter of a stored path changed and its length kept.
    std::string flipped = whole;
    flipped[whole.find("a.txt")] = 'x';
    std::string longer = whole;
    longer.insert(whole.find("c:\\b"), "c:\\a.txt\n");
    // The damages: empty, one byte short, half, cut before its end marker, the altered letter, an
    // inserted line, a header alone, another header number, all zeros, a line after the end, and 9
    // MiB of one letter. Each must be rejected whole.
    const std::string damages[] = {
        "",
        whole.substr(0, whole.size() - 1),
        whole.substr(0, whole.size() / 2),
        whole.substr(0, whole.find("end")),
        flipped,
        longer,
        "quendo picks 1\n",
        "quendo picks 2" + whole.substr(14),
        std::string(whole.size(), '\0'),
        whole + "a\tc:\\c.txt\n",
        std::string(9u << 20, 'x'),
    };
    for (const std::string& damage : damages) {
        ASSERT_TRUE(WriteFileBytes(file, damage));
        EXPECT_TRUE(ReadPicksFile(file).empty()) << damage.size();
        KeywordPicks picks(folder.path());
        EXPECT_EQ(picks.Pick(kDoc, L"a"), L"");
    }
    // The file on disk still holds the last damage. Learning "c" writes it anew with that single
    // pick.
    KeywordPicks picks(folder.path());
    picks.Learn(kDoc, L"c", L"c:\\c.txt");
    EXPECT_EQ(KeywordPicks(folder.path()).Pick(kDoc, L"c"), L"c:\\c.txt");
    EXPECT_EQ(ReadPicksFile(file).size(), 1u);
    // Texts that would break a line are never written.
    EXPECT_EQ(WritePicksFile(file, {{L"a\tb", L"c:\\x"}, {L"ok", L"c:\\y\nz"}, {L"ok", L"c:\\y"}}), 0);
    EXPECT_EQ(ReadPicksFile(file).size(), 1u);
    EXPECT_EQ(::GetFileAttributesW((file + kReplaceSuffix).c_str()), INVALID_FILE_ATTRIBUTES);
}

class PicksInSearch : public IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        // The shared instance outlives tests, so it is cleared before and after each one to keep
        // picks from reaching the next test.
        KeywordPicks::Instance().ClearAll();
    }
    void TearDown() override {
        KeywordPicks::Instance().ClearAll();
        IndexFixture::TearDown();
    }
    std::vector<std::wstring> Search(const std::wstring& keyword) {
        std::vector<std::wstring> paths;
        // Each search is expected to report 0.
        EXPECT_EQ(SearchCategory(keyword, kDoc, paths), 0);
        return paths;
    }
};

// Below the pick the order is the one without picks; a pick the search did
// not find comes first while its file exists.
TEST_F(PicksInSearch, ThePickComesFirstAndTheRestKeepTheirOrder) {
    const std::wstring a = MakeFile(L"report a.docx");
    const std::wstring b = MakeFile(L"report b.docx");
    const std::wstring c = MakeFile(L"report c.docx");
    const std::wstring distant = MakeFile(L"repository notes.txt");
    Insert(kDoc.c_str(), {a, b, c, distant});
    // Raising a makes the order without picks differ from name order, so a test can see that only
    // the pick moves.
    RaisePriority(kDoc, a);
    const std::vector<std::wstring> before = Search(L"rep");
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[0], a);
    KeywordPicks& picks = KeywordPicks::Instance();
    picks.Learn(kDoc, L"rep", b);
    picks.Learn(kDoc, L"repo", c);
    std::vector<std::wstring> expected = before;
    expected.erase(std::find(expected.begin(), expected.end(), b));
    expected.insert(expected.begin(), b);
    EXPECT_EQ(Search(L"rep"), expected);
    // "REPO" folds to the exact keyword "repo". "re" begins both keywords, and repo was learned
    // last.
    EXPECT_EQ(Search(L"REPO")[0], c);
    EXPECT_EQ(Search(L"re")[0], c);
    EXPECT_EQ(Search(L"report b")[0], b);  // found as usual: the keyword was learned with no entry

    // A pick that this keyword's search does not list still comes first.
    picks.Learn(kDoc, L"zz", distant);
    EXPECT_EQ(Search(L"zz"), std::vector<std::wstring>{distant});
    // Once the picked file is gone, neither the pick nor a name match is left, so the list is
    // empty.
    ASSERT_TRUE(::DeleteFileW(distant.c_str()));
    EXPECT_TRUE(Search(L"zz").empty());

    picks.ForgetEntry(b);
    picks.ForgetEntry(c);
    // With both picks forgotten, the order is the one before any picks, less the deleted file.
    expected = before;
    expected.erase(std::find(expected.begin(), expected.end(), distant));
    EXPECT_EQ(Search(L"rep"), expected);
}

TEST_F(PicksInSearch, FiltersInTheKeyword) {
    const std::wstring wanted = MakeFile(L"预算\\2024预算.xlsx");
    MakeFile(L"预算\\2024预算.docx");
    const std::wstring minutes = MakeFile(L"会议\\会议记录.txt");
    MakeFile(L"会议\\会议记录.docx");
    const std::wstring plan = MakeFile(L"项目\\计划.docx");
    MakeFile(L"计划\\项目.docx");
    MakeFile(L"项目计划.txt");
    std::vector<std::wstring> all;
    // The same seven files, in the folded form in which they are inserted.
    for (const wchar_t* n : {L"预算\\2024预算.xlsx", L"预算\\2024预算.docx", L"会议\\会议记录.txt", L"会议\\会议记录.docx",
                             L"项目\\计划.docx", L"计划\\项目.docx", L"项目计划.txt"})
        all.push_back(LowerKeepWide(files_.path() + n));
    Insert(kDoc.c_str(), all);
    // An ext: filter keeps the .xlsx out of the two 预算 files, whichever side of the word it is
    // written on and whatever its case.
    EXPECT_EQ(Search(L"ext:xlsx 预算"), std::vector<std::wstring>{wanted});
    EXPECT_EQ(Search(L"预算 EXT:XLSX"), std::vector<std::wstring>{wanted});
    EXPECT_EQ(Search(L"*.txt 会议"), std::vector<std::wstring>{minutes});
    // A backslash in the keyword matches against the folder and name. 项目\计划 keeps only 计划.docx in
    // folder 项目, not 计划\项目.docx or 项目计划.txt.
    EXPECT_EQ(Search(L"项目\\计划"), std::vector<std::wstring>{plan});
    EXPECT_EQ(Search(L"ext:txt").size(), 2u);
    // The first three characters, such as "c:\", are the drive, which every inserted path lies
    // under.
    EXPECT_EQ(Search(LowerKeepWide(files_.path().substr(0, 3))).size(), 7u);  // the drive alone
    EXPECT_TRUE(Search(L"ext:xlsx 会议").empty());
    EXPECT_EQ(Search(L"ext:").size(), 0u);  // no filter: a name word no name holds
}

}  // namespace
