/*
 * Tests searching the category databases. It covers how a keyword chooses prefix or substring
 * matching and how results are capped and ranked by score, usage, and hot and recent folders. It
 * also covers which rows are left out: deleted files and hidden rows. Each test stores files it
 * creates under the scratch folder, then searches. The Search helper sorts names, so only tests
 * that call the search functions directly check ranking order.
 */
#include <windows.h>

#include <algorithm>

#include "catalog/sysinfo/text.h"
#include "fileindex/index_search.h"
#include "infra/diag_log.h"
#include "shell/client_info.h"
#include "tests/fileindex/index_fixture.h"

namespace {

std::vector<std::wstring> Names(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> names;
    // With no backslash, find_last_of gives npos and npos + 1 wraps to 0, so the whole string is
    // kept.
    for (const auto& p : paths) names.push_back(p.substr(p.find_last_of(L'\\') + 1));
    return names;
}

}  // namespace

class IndexSearch : public IndexFixture {
protected:
    // Stores the given names (created as files) in one batch, in this order.
    void Store(const wchar_t* category, const std::vector<std::wstring>& names) {
        std::vector<std::wstring> paths;
        for (const auto& n : names) paths.push_back(MakeFile(n));
        Insert(category, paths);
    }
    std::vector<std::wstring> Search(const std::wstring& keyword, const wchar_t* category = L"document") {
        std::vector<std::wstring> paths;
        EXPECT_EQ(SearchCategory(keyword, category, paths), 0);
        std::vector<std::wstring> names = Names(paths);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(IndexSearch, KeywordShapesChoosePrefixOrSubstring) {
    Store(L"document", {L"apple.txt", L"banana.txt", L"crab.doc", L"中文报告.doc", L"o'neil.txt", L"100%.txt",
                        L"a_c.txt", L"abc.txt"});
    // Keywords are trimmed and matched without regard to letter case. One ASCII character matches
    // the start of a name, while anything longer or above 127 matches anywhere. Quotes and SQL
    // text are matched as plain text, so they find nothing and all eight rows remain.
    struct Case {
        const wchar_t* keyword;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"  a ", {L"a_c.txt", L"abc.txt", L"apple.txt"}},  // one ASCII character: prefix
        {L"ab", {L"abc.txt", L"crab.doc"}},
        {L"文", {L"中文报告.doc"}},  // one character above 127: substring
        {L"报告", {L"中文报告.doc"}},
        {L"'", {}},  // prefix: no name starts with a quote
        {L"'n", {L"o'neil.txt"}},
        {L"o'n", {L"o'neil.txt"}},
        {L"a_c", {L"a_c.txt", L"abc.txt"}},  // "_" matches any one character, as typed
        {L"0%.", {L"100%.txt"}},
        {L"APPLE", {L"apple.txt"}},
        {L"zzz", {}},
        {L"   ", {}},
        {L"'; drop table fileindex0; --", {}},
        {L"x' or '1'='1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Search(c.keyword), c.names) << WideToUtf8(c.keyword);
    // Every stored name contains a dot, so "." returns all eight.
    EXPECT_EQ(Search(L".").size(), 8u);
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), 8);
}

TEST_F(IndexSearch, EachTableGivesItsSixteenHighestRows) {
    std::deque<PendingEntry> entries;
    // The score is the loop index, so n0 has the lowest score.
    for (int i = 0; i < 30; ++i) entries.push_back({MakeFile(L"n" + std::to_wstring(i) + L".txt"), i});
    int32_t counter = 0;
    InsertRecords(db(L"document"), entries, nullptr, counter);
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    ASSERT_EQ(SearchIndex(db(L"document"), L"n", true, true, paths, usage), 0);
    // Thirty rows match, but one table gives at most sixteen.
    ASSERT_EQ(paths.size(), 16u);
    // Lower score, higher priority: n0 .. n15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Names(paths)[i], L"n" + std::to_wstring(i) + L".txt");
}

TEST_F(IndexSearch, UsageBeatsHotFolderBeatsPlainAndLastRetrievedComesFirst) {
    std::wstring used = MakeFile(L"plain\\used.txt");
    std::wstring hot = MakeFile(L"hot\\hot.txt");
    std::wstring a = MakeFile(L"plain\\a.txt");
    std::wstring b = MakeFile(L"plain\\b.txt");
    // a ranks above b in its table; both are plain.
    std::deque<PendingEntry> entries{{a, 0}, {b, 1}, {hot, 0}, {used, 0}};
    int32_t counter = 0;
    InsertRecords(db(L"document"), entries, nullptr, counter);
    // Two raises give used.txt a usage count, which outranks the hot-folder bonus.
    RaisePriority(L"document", used);
    RaisePriority(L"document", used);
    // The hot folder is set after inserting, so its bonus is applied when searching.
    CFileIndex::Instance().SetHotFolders({LowerKeepWide(files_.path() + L"hot\\")});
    std::vector<std::wstring> paths;
    ASSERT_EQ(SearchCategory(L".txt", L"document", paths), 0);
    // a and b tie with key 0; a was retrieved first, so b is listed first.
    EXPECT_EQ(Names(paths), (std::vector<std::wstring>{L"used.txt", L"hot.txt", L"b.txt", L"a.txt"}));
    std::vector<std::wstring> top;
    // TopFiles returns the first two entries of the same ranking.
    ASSERT_EQ(TopFiles(2, L"document", top), 0);
    EXPECT_EQ(Names(top), (std::vector<std::wstring>{L"used.txt", L"hot.txt"}));
}

TEST_F(IndexSearch, RecentFolderGivesTheSameBonus) {
    std::wstring recent = MakeFile(L"recent\\r.txt");
    std::wstring plain = MakeFile(L"p.txt");
    std::deque<PendingEntry> entries{{recent, 0}, {plain, 1}};
    int32_t counter = 0;
    InsertRecords(db(L"document"), entries, nullptr, counter);
    CFileIndex::Instance().SetRecentFolders({LowerKeepWide(files_.path() + L"recent\\")});
    std::vector<std::wstring> paths;
    SearchCategory(L".", L"document", paths);
    // With the recent folder set, r.txt gets the bonus. Once the folder is cleared, the two tie,
    // and p.txt, retrieved second, comes first.
    EXPECT_EQ(Names(paths), (std::vector<std::wstring>{L"r.txt", L"p.txt"}));
    CFileIndex::Instance().SetRecentFolders({});
    paths.clear();
    SearchCategory(L".", L"document", paths);
    EXPECT_EQ(Names(paths), (std::vector<std::wstring>{L"p.txt", L"r.txt"}));
}

TEST_F(IndexSearch, DeletedFilesAreDroppedButKeepTheirRows) {
    std::wstring kept = MakeFile(L"kept.txt");
    std::wstring gone = MakeFile(L"gone.txt");
    Insert(L"document", {kept, gone});
    ::DeleteFileW(gone.c_str());
    EXPECT_EQ(Search(L"."), (std::vector<std::wstring>{L"kept.txt"}));
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), 2);
}

TEST_F(IndexSearch, HiddenRowsShowOnlyWithTheSetting) {
    std::wstring shown = MakeFile(L"shown.txt");
    std::wstring hidden = MakeFile(L"hidden.txt");
    std::vector<int> flags{0, 1};
    Insert(L"document", {shown, hidden}, &flags);
    EXPECT_EQ(Search(L"."), (std::vector<std::wstring>{L"shown.txt"}));
    // showHiddenFiles is process-wide, which is why the fixture resets it after each test.
    ClientInfo::Instance().showHiddenFiles = 1;
    EXPECT_EQ(Search(L"."), (std::vector<std::wstring>{L"hidden.txt", L"shown.txt"}));
}

TEST_F(IndexSearch, PathWithoutDriveIsTriedOnEveryFixedDrive) {
    std::wstring file = MakeFile(L"nodrive.txt");
    // Dropping the first two characters stores the path without its drive. The search returns it
    // with the drive on which the file exists.
    Insert(L"document", {file.substr(2)});
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    ASSERT_EQ(SearchIndex(db(L"document"), L"nodrive", true, true, paths, usage), 0);
    EXPECT_EQ(paths, (std::vector<std::wstring>{file}));
}

TEST_F(IndexSearch, UnrankedKeepsRetrievalOrderAndCounts) {
    std::wstring a = MakeFile(L"qq.exe");
    std::wstring b = MakeFile(L"qqmusic.exe");
    Insert(L"software", {a, b});
    RaisePriority(L"software", b);
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    // Unranked search trims the keyword and lists rows in retrieval order, so the raised
    // qqmusic.exe comes first. It also gives each path's usage count in a parallel vector.
    ASSERT_EQ(SearchCategoryUnranked(L" qq ", L"software", false, paths, usage), 0);
    EXPECT_EQ(paths, (std::vector<std::wstring>{b, a}));
    EXPECT_EQ(usage, (std::vector<int32_t>{1, 0}));
}

TEST_F(IndexSearch, UnopenedDatabaseFindsNothing) {
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    // A null database is an error, while an unknown category finds nothing and returns 0.
    EXPECT_EQ(SearchIndex(nullptr, L"a", true, true, paths, usage), -1);
    EXPECT_EQ(SearchCategory(L"a", L"nosuchcategory", paths), 0);
    EXPECT_TRUE(paths.empty());
}

TEST_F(IndexSearch, HotFoldersAreTheFoldersOfTopFiles) {
    Store(L"document", {L"d1\\a.txt", L"d1\\b.txt", L"d2\\c.txt"});
    Store(L"music", {L"m\\s.mp3"});
    Store(L"software", {L"s\\x.exe"});
    // Hot folders are the folders of the top files. Here the document and music folders qualify
    // and the software folder does not. d1 appears once though it holds two files.
    ASSERT_EQ(RefreshHotFolders(), 0);
    std::vector<std::wstring> hot = CFileIndex::Instance().HotFolders();
    std::vector<std::wstring> expected;
    for (const wchar_t* f : {L"d1\\", L"d2\\", L"m\\"}) expected.push_back(LowerKeepWide(files_.path() + f));
    std::sort(hot.begin(), hot.end());
    EXPECT_EQ(hot, expected);
}

TEST_F(IndexSearch, SearchRecordsGoToTheLogWhenTheFileListIsDumped) {
    std::wstring kept = MakeFile(L"logged.txt");
    Insert(L"document", {kept});
    std::wstring log = files_.file(L"search.diagnose");
    // The log is opened at a scratch path, and search records are written only while the dump is
    // enabled.
    ASSERT_TRUE(OpenDiagLogAt(log, false));
    ScanDump().enable(true);
    std::vector<std::wstring> paths;
    SearchCategory(L"logg", L"document", paths);
    ScanDump().enable(false);
    CloseDiagLog();
    std::string text = ReadFileBytes(log);
    size_t begin = text.find("log=type=searchrecord|begin transaction|keyword=logg|");
    size_t results = text.find("log=type=searchrecord|begin results|");
    // Paths are logged in GBK, so the expected line is built with the same conversion.
    size_t path = text.find("log=" + WideToGbk(kept) + "|");
    size_t end = text.find("log=type=searchrecord|end results|");
    EXPECT_NE(begin, std::string::npos) << text;
    // The begin, results, path and end records must appear in this order.
    EXPECT_TRUE(begin < results && results < path && path < end && end != std::string::npos) << text;
}
