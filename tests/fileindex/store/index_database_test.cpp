/*
 * Checks how the index keeps file paths in each category's SQLite database. Each database holds
 * five tables of the same shape, keyed by a hash of the lower-cased path, and a batch fills
 * fileindex0 up to 40002 rows before it moves on to the next table. The tests write through
 * InsertRecords, CategoryWriter and helpers such as Insert, then read the tables back with raw
 * SQL. The stored priority has two parts: 100000 minus the entry's score, plus 1<<32 for each
 * RaisePriority, which ForgetUsage takes away again. The last tests build paths whose ids collide
 * and check that every write still reaches only its own row.
 */
#include <windows.h>

#include <map>
#include <set>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/index_search.h"
#include "tests/fileindex/index_fixture.h"

namespace {

// Table names run from fileindex0 to fileindex4; a t outside 0..4 names a table the schema does
// not have.
std::string Table(int t) { return "fileindex" + std::to_string(t); }

// The where clauses built from this match only when the path is already in the stored lower-case
// form, as every caller here passes it.
std::string IdOf(const std::wstring& path) { return std::to_string(PathId(path)); }

}  // namespace

using IndexDatabase = IndexFixture;

// Each category needs its own file in data_'s folder, named with the _diagnose.index suffix, and
// the CREATE text must match sqlite_master's stored sql exactly.
TEST_F(IndexDatabase, EachCategoryFileHoldsExactlyTheFiveTables) {
    for (const wchar_t* category : kFileCategories) {
        sqlite3* d = db(category);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(IsExistingFile(data_.path() + category + L"_diagnose.index")) << WideToUtf8(category);
        EXPECT_EQ(CountRows(d, "sqlite_master where type='table'"), 5);
        // Only the primary keys' own indexes.
        EXPECT_EQ(CountRows(d, "sqlite_master where type='index' and name not like 'sqlite_autoindex%'"), 0);
        // Under SQLite's affinity rules the declared "int" gives integer affinity and "long"
        // numeric affinity, which the literal-rows test below relies on.
        for (int t = 0; t < 5; ++t) {
            EXPECT_EQ(QueryText(d, "select sql from sqlite_master where name='" + Table(t) + "'"),
                      "CREATE TABLE " + Table(t) +
                          "(id int,filename long,fullpath long,priority long,filehide long,primary key(id))");
        }
    }
}

// Reopening through the singleton means the single row read back must have been committed to the
// file.
TEST_F(IndexDatabase, RowsSurviveReopening) {
    Insert(L"music", {L"c:\\m\\a.mp3"});
    CFileIndex::Instance().CloseDatabases();
    CFileIndex::Instance().OpenDatabases();
    EXPECT_EQ(CountRows(db(L"music"), "fileindex0"), 1);
}

TEST_F(IndexDatabase, RowHoldsIdNamePathPriorityAndHiddenFlag) {
    std::deque<PendingEntry> entries{{L"C:\\Photos\\{Holiday}.JPG", 1924444}, {L"c:\\photos\\b.jpg", 0}};
    std::vector<int> hidden{1, 0};
    // The counter starts at 5 to show that InsertRecords adds one per entry instead of resetting
    // it: 5 + 2 = 7.
    int32_t counter = 5;
    ASSERT_EQ(InsertRecords(db(L"picture"), entries, &hidden, counter), 0);
    // InsertRecords consumes the deque; every stored entry is removed from it.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(counter, 7);
    const std::wstring folded = L"c:\\photos\\{holiday}.jpg";
    std::string where = " from fileindex0 where id=" + IdOf(folded);
    // filename keeps only the lower-cased last component, while fullpath keeps the whole folded
    // path as UTF-8.
    EXPECT_EQ(QueryText(db(L"picture"), "select filename" + where), "{holiday}.jpg");
    EXPECT_EQ(QueryText(db(L"picture"), "select fullpath" + where), WideToUtf8(folded));
    // Worked number: 100000 - 1924444 = -1824444, so a large score gives a negative priority, and
    // the typeof check shows it is an integer, not text.
    EXPECT_EQ(QueryInt(db(L"picture"), "select priority" + where), 100000 - 1924444);
    // hidden[0] = 1 belongs to the first entry, so the folded first path carries the flag.
    EXPECT_EQ(QueryInt(db(L"picture"), "select filehide" + where), 1);
    EXPECT_EQ(QueryText(db(L"picture"), "select typeof(priority)" + where), "integer");
    EXPECT_EQ(PathId(folded), ElfHashBytes(WideToUtf8(folded)));
}

TEST_F(IndexDatabase, LargeBatchRollsOverTables) {
    std::deque<PendingEntry> entries;
    for (int i = 0; i < 100000; ++i) entries.push_back({L"c:\\docs\\f" + std::to_wstring(i) + L".txt", 0});
    int32_t counter = 0;
    ASSERT_EQ(InsertRecords(db(L"document"), entries, nullptr, counter), 0);
    EXPECT_EQ(counter, 100000);
    // Tables fill to 40002 rows each: 40002 + 40002 + 19996 = 100000, and fileindex3 and
    // fileindex4 stay empty.
    const int64_t expected[5] = {40002, 40002, 19996, 0, 0};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(CountRows(db(L"document"), Table(t)), expected[t]) << t;
    // The row after the first 40002 opens the next table.
    EXPECT_EQ(CountRows(db(L"document"), "fileindex1 where fullpath='c:\\docs\\f40002.txt'"), 1);
}

// A scan stores each category chunk by chunk through one writer: the tables
// roll over where a single batch would have rolled over, whichever the
// chunk sizes.
TEST_F(IndexDatabase, BatchInChunksRollsOverTablesLikeOneBatch) {
    // The sizes sum to 100000. After the first two chunks 40001 rows are stored, so the 3-row
    // chunk puts f40001 last in fileindex0 and f40002 first in fileindex1. The writer must
    // therefore carry its table and row count across Store calls.
    const size_t chunks[] = {1, 40000, 3, 32768, 27228};
    CategoryWriter writer(db(L"document"));
    int32_t counter = 0;
    int i = 0;
    for (size_t size : chunks) {
        std::deque<PendingEntry> entries;
        std::vector<int> hidden;
        for (size_t k = 0; k < size; ++k, ++i) {
            entries.push_back({L"c:\\docs\\f" + std::to_wstring(i) + L".txt", 0});
            // Odd indexes are hidden, so the flags can be checked at the chunk edges.
            hidden.push_back(i % 2);
        }
        ASSERT_EQ(writer.Store(entries, &hidden, counter), 0) << size;
        EXPECT_TRUE(entries.empty());
        EXPECT_TRUE(hidden.empty());
    }
    EXPECT_EQ(counter, 100000);
    const int64_t expected[5] = {40002, 40002, 19996, 0, 0};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(CountRows(db(L"document"), Table(t)), expected[t]) << t;
    EXPECT_EQ(CountRows(db(L"document"), "fileindex1 where fullpath='c:\\docs\\f40002.txt'"), 1);
    // f80004 is index 2 × 40002, the first row of fileindex2, and even, so its flag is 0. f80003
    // is the last row of fileindex1 and odd, so its flag is 1.
    EXPECT_EQ(CountRows(db(L"document"), "fileindex2 where fullpath='c:\\docs\\f80004.txt' and filehide=0"), 1);
    EXPECT_EQ(CountRows(db(L"document"), "fileindex1 where fullpath='c:\\docs\\f80003.txt' and filehide=1"), 1);
}

TEST_F(IndexDatabase, DuplicatePathInOneBatchIsStoredOnce) {
    // All three spellings fold to one lower-case path and so to one id.
    std::deque<PendingEntry> entries{{L"c:\\a\\x.doc", 0}, {L"c:\\a\\x.doc", 500}, {L"C:\\A\\X.doc", 7}};
    int32_t counter = 0;
    InsertRecords(db(L"document"), entries, nullptr, counter);
    // The counter counts entries handled, 3, even though only one row is stored.
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), 1);
    // The first entry wins. Its score 0 gives 100000; the later scores 500 and 7 would have given
    // 99500 and 99993.
    EXPECT_EQ(QueryInt(db(L"document"), "select priority from fileindex0"), 100000);
}

TEST_F(IndexDatabase, RaisePriorityAddsOneUseInEveryTableHoldingThePath) {
    const std::wstring target = L"c:\\v\\film.avi";
    std::deque<PendingEntry> first;
    // 40002 fillers fill fileindex0, so the target becomes the first row of fileindex1.
    for (int i = 0; i < 40002; ++i) first.push_back({L"c:\\v\\f" + std::to_wstring(i) + L".avi", 0});
    first.push_back({target, 0});  // lands in fileindex1
    int32_t counter = 0;
    InsertRecords(db(L"video"), first, nullptr, counter);
    Insert(L"video", {target});  // and again in fileindex0
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RaisePriority(L"video", target), 0);
    for (int t : {0, 1}) {
        // Three raises add 3 << 32 = 12884901888 to both copies of the path.
        EXPECT_EQ(QueryInt(db(L"video"), "select priority from " + Table(t) + " where id=" + IdOf(target)),
                  100000 + 12884901888LL)
            << t;
    }
    // Rows of other paths keep their unraised 100000.
    EXPECT_EQ(QueryInt(db(L"video"), "select max(priority) from fileindex0 where id<>" + IdOf(target)), 100000);
    // An empty path fails with -1, while an unknown category returns 0 with nothing written.
    EXPECT_EQ(RaisePriority(L"video", L""), -1);
    EXPECT_EQ(RaisePriority(L"nosuchcategory", target), 0);
}

TEST_F(IndexDatabase, ForgetUsageLeavesTheStoredPartOfEveryTable) {
    // Stored parts from a punctuation-heavy name (negative) to a recent item.
    const struct Case {
        const wchar_t* path;
        int score;
        int uses;
    } cases[] = {{L"c:\\u\\plain.avi", 0, 3}, {L"c:\\u\\!!.avi", 100050, 2}, {L"c:\\u\\recent.avi", -200000000, 1},
                 {L"c:\\u\\unused.avi", 0, 0}};
    std::deque<PendingEntry> entries;
    for (int i = 0; i < 40002; ++i) entries.push_back({L"c:\\v\\f" + std::to_wstring(i) + L".avi", 0});
    // After the 40002 fillers, these four land in fileindex1.
    for (const Case& c : cases) entries.push_back({c.path, c.score});  // in fileindex1
    int32_t counter = 0;
    InsertRecords(db(L"video"), entries, nullptr, counter);
    for (const Case& c : cases) {
        std::deque<PendingEntry> again{{c.path, c.score}};  // and in fileindex0
        InsertRecords(db(L"video"), again, nullptr, counter);
        for (int u = 0; u < c.uses; ++u) RaisePriority(L"video", c.path);
    }
    for (const Case& c : cases) {
        // However many raises came before, only 100000 - score is left, in both tables.
        EXPECT_EQ(ForgetUsage(L"video", c.path), 0) << WideToUtf8(c.path);
        for (int t : {0, 1}) {
            EXPECT_EQ(QueryInt(db(L"video"), "select priority from " + Table(t) + " where id=" + IdOf(c.path)),
                      100000 - c.score)
                << WideToUtf8(c.path) << " " << t;
        }
    }
    EXPECT_EQ(ForgetUsage(L"video", L""), -1);
    // Unlike RaisePriority, ForgetUsage reports an unknown category as -1.
    EXPECT_EQ(ForgetUsage(L"nosuchcategory", cases[0].path), -1);
    // The names in memory rank it as unused at once.
    const std::wstring file = MakeFile(L"seen.avi");
    Insert(L"video", {file});
    RaisePriority(L"video", file);
    ASSERT_EQ(ForgetUsage(L"video", file), 0);
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    // The usage read back comes from the search, so the forget must also have reached the name
    // table the search uses.
    ASSERT_EQ(SearchIndex(db(L"video"), L"seen", false, false, paths, usage), 0);
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0], 0);
}

TEST_F(IndexDatabase, HiddenFlagFollowsTheFile) {
    std::wstring shown = MakeFile(L"shown.txt");
    std::wstring hidden = MakeFile(L"hidden.txt");
    ::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    std::wstring gone = MakeFile(L"gone.txt");
    // Each flag is the opposite of what its file will be, so each refresh has to change the row.
    std::vector<int> flags{1, 0, 0};
    Insert(L"document", {shown, hidden, gone}, &flags);
    ::DeleteFileW(gone.c_str());
    // The refresh reports success even for the deleted file.
    for (const auto& p : {shown, hidden, gone}) EXPECT_EQ(RefreshHiddenFlag(db(L"document"), p), 0);
    auto flag = [&](const std::wstring& p) {
        return QueryInt(db(L"document"), "select filehide from fileindex0 where id=" + IdOf(p));
    };
    EXPECT_EQ(flag(shown), 0);
    EXPECT_EQ(flag(hidden), 1);
    // A path whose file is gone is flagged hidden.
    EXPECT_EQ(flag(gone), 1);
}

TEST_F(IndexDatabase, DeleteRemovesThePathFromEveryTable) {
    Insert(L"other", {L"c:\\src\\a.cpp", L"c:\\src\\b.cpp"});
    Insert(L"other", {L"c:\\src\\a.cpp"});
    // Both a.cpp inserts are undone by one delete, and b.cpp's row stays.
    EXPECT_EQ(DeleteRecord(db(L"other"), L"c:\\src\\a.cpp"), 0);
    EXPECT_EQ(CountRows(db(L"other"), "fileindex0"), 1);
    EXPECT_EQ(QueryText(db(L"other"), "select fullpath from fileindex0"), "c:\\src\\b.cpp");
}

// Rows written by earlier versions carry quoted literals; ids and values must
// line up with what this version computes once it opens their file.
TEST_F(IndexDatabase, RowsWrittenAsLiteralsAreFoundAndRaised) {
    // The non-ASCII folder makes the UTF-8 encoding of the stored path matter.
    std::wstring file = MakeFile(L"旧版\\report.doc");
    // Every value is a quoted literal. Numeric affinity turns '100000' into an integer, so the
    // raise adds to a number.
    std::string sql = "insert into fileindex2 values('" + IdOf(file) + "','report.doc','" + WideToUtf8(file) +
                      "','100000','0');";
    ASSERT_EQ(sqlite3_exec(db(L"document"), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    CFileIndex::Instance().CloseDatabases();
    CFileIndex::Instance().OpenDatabases();
    EXPECT_EQ(RaisePriority(L"document", file), 0);
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    // The prefix "repo" finds the row, and usage 1 is the single raise.
    ASSERT_EQ(SearchIndex(db(L"document"), L"repo", false, true, paths, usage), 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], file);
    EXPECT_EQ(usage[0], 1);
}

TEST_F(IndexDatabase, HostilePathsAreStoredAsTheyAre) {
    // The paths contain apostrophes, an injected statement, LIKE wildcards, characters outside the
    // BMP, a 5000-character name, and backslashes with a double quote.
    const std::vector<std::wstring> paths = {
        L"c:\\it's\\o'neil.txt",
        L"c:\\x\\a'); drop table fileindex1; --.txt",
        L"c:\\x\\100%_done.txt",
        L"c:\\x\\\U0001F600 emoji \U00020000.txt",
        L"c:\\" + std::wstring(5000, L'长') + L".txt",
        L"c:\\x\\back\\\\slash\".txt",
    };
    Insert(L"document", paths);
    // Five tables are still present, so the "drop table" text was stored as data and not run.
    EXPECT_EQ(CountRows(db(L"document"), "sqlite_master where type='table'"), 5);
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), static_cast<int64_t>(paths.size()));
    for (const auto& p : paths) {
        std::string where = " from fileindex0 where id=" + IdOf(p);
        EXPECT_EQ(Utf8ToWide(QueryText(db(L"document"), "select fullpath" + where)), p);
        EXPECT_EQ(RaisePriority(L"document", p), 0);
        // One raise gives 100000 + 2^32.
        EXPECT_EQ(QueryInt(db(L"document"), "select priority" + where), 100000 + (int64_t{1} << 32));
        EXPECT_EQ(DeleteRecord(db(L"document"), p), 0);
    }
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), 0);
}

namespace {

// Two different paths in one folder whose folded forms hash to the same id.
std::pair<std::wstring, std::wstring> CollidingPaths(const std::wstring& folder) {
    // The map keeps the first path seen for each id. emplace fails on the second path with that
    // id, and the loop returns only then.
    std::map<int32_t, std::wstring> seen;
    for (int i = 0;; ++i) {
        std::wstring path = LowerKeepWide(folder + L"note" + std::to_wstring(i) + L".txt");
        auto [it, fresh] = seen.emplace(PathId(path), path);
        if (!fresh) return {it->second, path};
    }
}

// Priorities are matched by full path, not by id, because colliding paths share an id; only values
// of 0 or more are added.
int64_t PriorityOf(sqlite3* d, const std::wstring& path) {
    int64_t total = 0;
    for (int t = 0; t < 5; ++t) {
        int64_t p = QueryInt(d, "select priority from " + Table(t) + " where fullpath='" + WideToUtf8(path) + "'");
        if (p >= 0) total += p;
    }
    return total;
}

}  // namespace

// Ids are a 28-bit hash: among 40000 names in one folder some share an id.
// Each path still gets a row of its own, and a second pass stores nothing new.
TEST_F(IndexDatabase, PathsSharingAnIdAreAllStored) {
    // The test needs at least one collision among these names, which the ASSERT_LT checks.
    std::deque<PendingEntry> entries;
    std::set<int32_t> ids;
    for (int i = 0; i < 40000; ++i) {
        std::wstring path = L"c:\\users\\root\\documents\\note" + std::to_wstring(i) + L".txt";
        ids.insert(PathId(path));
        entries.push_back({path, 0});
    }
    ASSERT_LT(ids.size(), 40000u);
    // A copy is taken before InsertRecords empties the deque.
    std::deque<PendingEntry> again = entries;
    int32_t counter = 0;
    ASSERT_EQ(InsertRecords(db(L"document"), entries, nullptr, counter), 0);
    auto total = [&] {
        int64_t rows = 0;
        for (int t = 0; t < 5; ++t) rows += CountRows(db(L"document"), Table(t));
        return rows;
    };
    EXPECT_EQ(total(), 40000);
    // fileindex0 holds one row per distinct id. A path whose id is already there goes to a later
    // table, because id is the primary key.
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), static_cast<int64_t>(ids.size()));
    ASSERT_EQ(InsertRecords(db(L"document"), again, nullptr, counter), 0);
    EXPECT_EQ(total(), 40000);
    // The second pass still counts its 40000 entries, giving 80000, though it stores no rows.
    EXPECT_EQ(counter, 80000);
}

// A raise, a hidden flag or a delete reaches the row of its own path only,
// and a search finds both files.
TEST_F(IndexDatabase, PathsSharingAnIdAreKeptApart) {
    auto [first, second] = CollidingPaths(files_.path());
    ASSERT_TRUE(WriteFileBytes(first, "x"));
    ASSERT_TRUE(WriteFileBytes(second, "x"));
    Insert(L"document", {first});
    Insert(L"document", {second});
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    ASSERT_EQ(SearchIndex(db(L"document"), L"note", true, true, paths, usage), 0);
    EXPECT_EQ(std::set<std::wstring>(paths.begin(), paths.end()), (std::set<std::wstring>{first, second}));

    EXPECT_EQ(RaisePriority(L"document", second), 0);
    // The first path keeps exactly 100000; only the raised one gains 2^32.
    EXPECT_EQ(PriorityOf(db(L"document"), first), 100000);
    EXPECT_EQ(PriorityOf(db(L"document"), second), 100000 + (int64_t{1} << 32));

    ::SetFileAttributesW(first.c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW(second.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Both files are hidden on disk, but only the first is refreshed, so exactly one row across
    // fileindex0 and fileindex1 is flagged.
    EXPECT_EQ(RefreshHiddenFlag(db(L"document"), first), 0);
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0 where filehide=1") +
                  CountRows(db(L"document"), "fileindex1 where filehide=1"),
              1);

    // The second path's usage of 1 comes from the raise above.
    EXPECT_EQ(DeleteRecord(db(L"document"), first), 0);
    paths.clear();
    usage.clear();
    ASSERT_EQ(SearchIndex(db(L"document"), L"note", true, true, paths, usage), 0);
    EXPECT_EQ(paths, (std::vector<std::wstring>{second}));
    EXPECT_EQ(usage, (std::vector<int32_t>{1}));
}
