#include "fileindex/names/name_table.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "catalog/sysinfo/text.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/store/sql_statement.h"
#include "tests/fileindex/index_fixture.h"

namespace {

// SQLite's own answer to `text LIKE pattern`.
bool SqliteLike(sqlite3* db, const std::string& pattern, const std::string& text) {
    SqlStatement query(db, "select ?1 like ?2;");
    query.Bind(1, text);
    query.Bind(2, pattern);
    return query.Step() == SQLITE_ROW && query.ColumnInt64(0) == 1;
}

using IdSet = std::set<std::tuple<int, int32_t, std::string>>;

IdSet Ids(const std::vector<NameHit>& hits) {
    IdSet ids;
    for (const auto& h : hits) ids.emplace(h.table, h.id, h.path);
    return ids;
}

// The first `perTable` rows of each table in SQLite's order: priority from
// the highest, then the row stored first.
std::vector<std::tuple<int, int32_t, std::string>> SqlTop(sqlite3* db, const std::string& pattern, bool showHidden,
                                                          int perTable) {
    std::vector<std::tuple<int, int32_t, std::string>> top;
    for (int t = 0; t < 5; ++t) {
        std::string sql = "select id,fullpath from fileindex" + std::to_string(t) + " where filename like ?1" +
                          (showHidden ? "" : " and filehide=0") + " order by priority desc, rowid limit " +
                          std::to_string(perTable) + ";";
        SqlStatement query(db, sql.c_str());
        query.Bind(1, pattern);
        while (query.Step() == SQLITE_ROW) top.emplace_back(t, static_cast<int32_t>(query.ColumnInt64(0)), query.ColumnText(1));
    }
    return top;
}

std::vector<std::tuple<int, int32_t, std::string>> Listed(const std::vector<NameHit>& hits) {
    std::vector<std::tuple<int, int32_t, std::string>> listed;
    for (const auto& h : hits) listed.emplace_back(h.table, h.id, h.path);
    return listed;
}

IdSet SqlIds(sqlite3* db, const std::string& pattern, bool showHidden) {
    IdSet ids;
    for (int t = 0; t < 5; ++t) {
        std::string sql = "select id,fullpath from fileindex" + std::to_string(t) + " where filename like ?1" +
                          (showHidden ? ";" : " and filehide=0;");
        SqlStatement query(db, sql.c_str());
        query.Bind(1, pattern);
        while (query.Step() == SQLITE_ROW) ids.emplace(t, static_cast<int32_t>(query.ColumnInt64(0)), query.ColumnText(1));
    }
    return ids;
}

}  // namespace

// The matcher must agree with SQLite on every pattern a user can type,
// including wildcards next to multi-byte characters and stray bytes.
TEST(LikePattern, AgreesWithSqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const std::vector<std::string> pieces = {"a", "B", "b",    "%",   "_", "中", "文", "\xF0\x9F\x98\x80",
                                             "'", ".", "\xE4", "\x80"};
    std::mt19937 random(42);
    auto make = [&](int most) {
        std::string s;
        for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
            s += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
        return s;
    };
    const std::vector<std::pair<std::string, std::string>> fixed = {
        {"%报告%", "年度报告.doc"},
        {"a_c%", "abc.txt"},
        {"a_c%", "a中c.txt"},
        {"%_%", ""},
        {"%", ""},
        {"%%%a", "bbba"},
        {"%a%b%c%", "xaxbxc"},
        {"%a%b%c%", "xcxbxa"},
        {"_", "\xF0\x9F\x98\x80"},
        {"__", "\xF0\x9F\x98\x80"},
        {"%.TXT", "a.txt"},
        {"%'%", "o'neil"},
        {std::string(60, '%') + "b", std::string(2000, 'a')},
    };
    for (const auto& [pattern, text] : fixed) {
        EXPECT_EQ(LikeMatches(FoldAsciiCase(pattern), FoldAsciiCase(text)), SqliteLike(db, pattern, text))
            << pattern << " | " << text;
    }
    for (int i = 0; i < 4000; ++i) {
        std::string pattern = make(5);
        std::string text = make(8);
        ASSERT_EQ(LikeMatches(FoldAsciiCase(pattern), FoldAsciiCase(text)), SqliteLike(db, pattern, text))
            << pattern << " | " << text;
    }
    sqlite3_close(db);
}

using NameTableIndex = IndexFixture;

// Every keyword shape, with and without hidden rows, finds in memory exactly
// the rows the LIKE query finds in the tables, across a batch that spans
// three tables and after the database is opened again.
TEST_F(NameTableIndex, FindsWhatTheTablesFind) {
    const std::vector<std::wstring> names = {L"Report.doc", L"年度报告.DOC", L"o'neil.txt",     L"100%_done.txt",
                                             L"a_c.txt",    L"abc.txt",      L"\U0001F600.txt", L"readme",
                                             L"报告.txt",   L"x.TXT"};
    std::deque<PendingEntry> entries;
    std::vector<int> hidden;
    for (int i = 0; i < 90000; ++i) {
        entries.push_back(
            {L"c:\\d" + std::to_wstring(i % 97) + L"\\" + std::to_wstring(i) + names[i % names.size()], i % 7});
        hidden.push_back(i % 5 == 0);
    }
    int32_t counter = 0;
    ASSERT_EQ(InsertRecords(db(L"document"), entries, &hidden, counter), 0);
    const std::vector<std::string> keywords = {
        "r", "R", "re", "报", "报告", "'", "o'n", "%", "_", "0%_", "a_c", ".txt", "\xF0\x9F\x98\x80", "zzz", "1"};
    for (int pass = 0; pass < 2; ++pass) {
        NameTable* table = CFileIndex::Instance().Names(db(L"document"));
        ASSERT_NE(table, nullptr);
        int64_t stored = 0;
        for (int t = 0; t < 5; ++t) stored += CountRows(db(L"document"), "fileindex" + std::to_string(t));
        EXPECT_EQ(static_cast<int64_t>(table->rows()), stored);
        for (const auto& k : keywords) {
            for (bool prefix : {true, false}) {
                for (bool showHidden : {true, false}) {
                    std::string pattern = prefix ? k + "%" : "%" + k + "%";
                    EXPECT_EQ(Ids(table->Find(k, prefix, showHidden, 100000)),
                              SqlIds(db(L"document"), pattern, showHidden))
                        << k << " prefix " << prefix << " hidden " << showHidden << " pass " << pass;
                }
            }
        }
        // The sixteen rows a table gives, walked in order of priority or not.
        for (bool ordered : {false, true}) {
            if (ordered) table->SettleOrder();
            for (const auto& k : keywords) {
                for (bool prefix : {true, false}) {
                    std::string pattern = prefix ? k + "%" : "%" + k + "%";
                    EXPECT_EQ(Listed(table->Find(k, prefix, false, 16)), SqlTop(db(L"document"), pattern, false, 16))
                        << k << " prefix " << prefix << " ordered " << ordered << " pass " << pass;
                }
            }
        }
        CFileIndex::Instance().CloseDatabases();
        CFileIndex::Instance().OpenDatabases();
    }
}

// Deletes, raises and hidden flags reach the names; many deletes compact
// them without losing a living row.
TEST_F(NameTableIndex, FollowsEveryWrite) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < 10000; ++i) paths.push_back(L"c:\\f\\f" + std::to_wstring(i) + L".txt");
    Insert(L"document", paths);
    for (int i = 0; i < 6000; ++i) EXPECT_EQ(DeleteRecord(db(L"document"), paths[i]), 0);
    std::wstring hidden = MakeFile(L"hidden.txt");
    Insert(L"document", {hidden});
    ::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    RefreshHiddenFlag(db(L"document"), hidden);
    RaisePriority(L"document", paths[9999]);

    NameTable* table = CFileIndex::Instance().Names(db(L"document"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Ids(table->Find("f", true, true, 100000)), SqlIds(db(L"document"), "f%", true));
    EXPECT_EQ(table->Find("f", true, true, 100000).size(), 4000u);
    EXPECT_TRUE(table->Find("hidden", false, false, 16).empty());
    EXPECT_EQ(table->Find("hidden", false, true, 16).size(), 1u);
    std::vector<NameHit> top = table->Find("f", true, true, 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].id, PathId(paths[9999]));
    EXPECT_EQ(top[0].priority, 100000 + (int64_t{1} << 32));
}

// Rows of earlier writers whose name and path columns do not line up (a
// name in capitals, a path without a drive, a path that does not end in the
// name) come back with the path exactly as stored.
TEST_F(NameTableIndex, RowsOfEarlierWritersKeepTheirPaths) {
    const char* rows[] = {
        "insert into fileindex0 values(1,'Report.DOC','c:\\a\\Report.DOC',100000,0);",
        "insert into fileindex0 values(2,'report2.doc','\\nodrive\\report2.doc',100000,0);",
        "insert into fileindex1 values(3,'report3.doc','c:\\b\\other.doc',100000,0);",
        "insert into fileindex1 values(4,'report4.doc','c:\\b\\report4.doc',100000,null);",
        "insert into fileindex2 values(5,null,'c:\\b\\report5.doc',100000,0);",
    };
    for (const char* sql : rows) ASSERT_EQ(sqlite3_exec(db(L"document"), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    CFileIndex::Instance().CloseDatabases();
    CFileIndex::Instance().OpenDatabases();
    NameTable* table = CFileIndex::Instance().Names(db(L"document"));
    ASSERT_NE(table, nullptr);
    for (bool showHidden : {true, false}) {
        EXPECT_EQ(Ids(table->Find("REPORT", true, showHidden, 16)), SqlIds(db(L"document"), "REPORT%", showHidden));
    }
    EXPECT_EQ(table->Find("report", true, false, 16).size(), 3u);
}

namespace {

// Fills fileindex0 and fileindex1 with `perTable` rows each, named n<i>.txt.
void FillTwoTables(sqlite3* db, int perTable) {
    for (int t = 0; t < 2; ++t) {
        std::string sql = "with recursive c(x) as (select 1 union all select x+1 from c where x<" +
                          std::to_string(perTable) + ") insert into fileindex" + std::to_string(t) + " select x+" +
                          std::to_string(t * perTable) + ",'n'||(x+" + std::to_string(t * perTable) +
                          ")||'.txt','c:\\d\\n'||(x+" + std::to_string(t * perTable) + ")||'.txt',100000,0 from c;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
}

// Stops the load once it reads the second table, lets the test search, and
// goes on when the search is done (or after ten seconds).
struct LoadPause {
    std::mutex lock;
    std::condition_variable signal;
    bool paused = false;
    bool searched = false;

    static int OnProgress(void* self) {
        auto* pause = static_cast<LoadPause*>(self);
        sqlite3_stmt* running = nullptr;
        for (sqlite3_stmt* s = sqlite3_next_stmt(pause->db, nullptr); s; s = sqlite3_next_stmt(pause->db, s)) {
            if (sqlite3_stmt_busy(s)) running = s;
        }
        if (!running || std::string(sqlite3_sql(running)).find("fileindex1") == std::string::npos) return 0;
        std::unique_lock<std::mutex> hold(pause->lock);
        if (pause->paused) return 0;
        pause->paused = true;
        pause->signal.notify_all();
        pause->signal.wait_for(hold, std::chrono::seconds(10), [pause] { return pause->searched; });
        return 0;
    }
    sqlite3* db = nullptr;
};

}  // namespace

// A search during the load answers at once from the rows read so far (here
// all of the first table, in whole chunks), and completely after it.
TEST_F(NameTableIndex, SearchesAnswerWhileTheNamesLoad) {
    const int perTable = 10000;
    FillTwoTables(db(L"document"), perTable);
    LoadPause pause;
    pause.db = db(L"document");
    sqlite3_progress_handler(pause.db, 100, &LoadPause::OnProgress, &pause);
    NameTable table;
    std::thread loader([&] { table.Load(pause.db); });
    size_t during = 0;
    {
        std::unique_lock<std::mutex> hold(pause.lock);
        ASSERT_TRUE(pause.signal.wait_for(hold, std::chrono::seconds(30), [&] { return pause.paused; }));
    }
    during = table.Find("n", true, false, 1000000).size();
    {
        std::lock_guard<std::mutex> hold(pause.lock);
        pause.searched = true;
    }
    pause.signal.notify_all();
    loader.join();
    sqlite3_progress_handler(pause.db, 0, nullptr, nullptr);
    EXPECT_GE(during, static_cast<size_t>(perTable / 4096 * 4096));
    EXPECT_LT(during, static_cast<size_t>(2 * perTable));
    EXPECT_EQ(table.Find("n", true, false, 1000000).size(), static_cast<size_t>(2 * perTable));
    EXPECT_EQ(Ids(table.Find("n1", true, false, 1000000)), SqlIds(pause.db, "n1%", false));
}

// The worker stores rows and hands them over in chunks; the window raises
// every row as soon as it is stored, before its hand-over, and every odd row
// once more after it. Every raise ends up in memory, whichever came first.
TEST(NameTable, RaisesBeforeAndAfterTheHandOverAllLand) {
    const int32_t count = 100000;
    const int64_t use = int64_t{1} << 32;
    NameTable table;
    std::atomic<int32_t> stored{0};
    std::atomic<int32_t> raisedOnce{0};
    std::atomic<int32_t> handedOver{0};
    std::thread raiser([&] {
        int32_t twice = 0;
        for (int32_t once = 0; twice < count;) {
            for (int32_t end = stored; once < end; ++once) table.SetPriority(once % 5, once, 100000 + use);
            raisedOnce = once;
            for (int32_t end = handedOver; twice < end; ++twice) {
                if (twice % 2) table.SetPriority(twice % 5, twice, 100000 + 2 * use);
            }
            std::this_thread::yield();
        }
    });
    for (int32_t first = 0; first < count; first += 4096) {
        int32_t end = std::min(count, first + 4096);
        stored = end;
        for (int spin = 0; raisedOnce < end && spin < 100000; ++spin) std::this_thread::yield();
        std::vector<NameRow> rows;
        for (int32_t id = first; id < end; ++id) {
            std::string name = "r" + std::to_string(id) + ".txt";
            rows.push_back(NameRow{id % 5, id, name, "c:\\r\\" + name, 100000, false});
        }
        table.Add(rows);
        handedOver = end;
    }
    raiser.join();
    std::vector<NameHit> all = table.Find("r", true, true, static_cast<size_t>(count));
    ASSERT_EQ(all.size(), static_cast<size_t>(count));
    size_t wrong = 0;
    for (const NameHit& hit : all) wrong += hit.priority != 100000 + (hit.id % 2 ? 2 : 1) * use;
    EXPECT_EQ(wrong, 0u);
}

// A raise of a row that is then deleted does not come back with a row of
// the same id stored later.
TEST(NameTable, RaiseOfARemovedRowIsForgotten) {
    NameTable table;
    table.SetPriority(0, 7, 100000 + (int64_t{1} << 32));
    table.Remove(0, 7);
    table.Add({NameRow{0, 7, "a.txt", "c:\\a.txt", 100000, false}});
    std::vector<NameHit> hits = table.Find("a", true, true, 16);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].priority, 100000);
}

// Priorities near 100000 are kept in a short form and the others aside:
// every value comes back exactly and ranks where it belongs, on either side
// of the boundaries, after a change of form and once the rows are ordered.
TEST(NameTable, PrioritiesKeepTheirValueInEveryForm) {
    const int64_t base = 100000;
    const std::vector<int64_t> stored = {base,          base - 32767, base - 32768, base + 32767, base + 32768,
                                         -5,            0,            200100000,    base + (int64_t{1} << 32),
                                         INT64_MIN + 1, INT64_MAX};
    NameTable table;
    std::vector<NameRow> rows;
    for (size_t i = 0; i < stored.size(); ++i) {
        std::string name = "p" + std::to_string(i) + ".txt";
        rows.push_back(NameRow{0, static_cast<int32_t>(i), name, "c:\\p\\" + name, stored[i], false});
    }
    table.Add(rows);
    std::vector<int64_t> expected = stored;
    // Out of the short form and into it.
    table.SetPriority(0, 0, base + (int64_t{3} << 32));
    expected[0] = base + (int64_t{3} << 32);
    table.SetPriority(0, 4, base + 1);
    expected[4] = base + 1;
    for (bool ordered : {false, true}) {
        if (ordered) table.SettleOrder();
        std::vector<NameHit> hits = table.Find("p", true, true, 100);
        ASSERT_EQ(hits.size(), stored.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].priority, expected[static_cast<size_t>(hits[i].id)]) << "row " << hits[i].id;
            if (i > 0) {
                EXPECT_GE(hits[i - 1].priority, hits[i].priority);
            }
        }
    }
}

// Rows stored since the order was made are read a block at a time and a
// block none of whose rows could enter is passed over: a row of high
// priority in a late block, one raised there later, rows lowered, and rows
// stored after an ordering still rank as a full sort ranks them.
TEST(NameTable, LateRowsOfHighPriorityAreFoundPastSkippedBlocks) {
    const int32_t count = 30000;
    NameTable table;
    std::vector<int64_t> priority(static_cast<size_t>(count), 100000);
    priority[25000] = 100005;
    priority[17] = 99000;
    int32_t added = 0;
    auto add = [&](int32_t from, int32_t to) {
        added = to;
        std::vector<NameRow> rows;
        for (int32_t id = from; id < to; ++id) {
            std::string name = "n" + std::to_string(id) + ".txt";
            rows.push_back(NameRow{id % 2, id, name, "c:\\n\\" + name, priority[static_cast<size_t>(id)], false});
        }
        table.Add(rows);
    };
    auto expected = [&](int table) {
        std::vector<int32_t> ids;
        for (int32_t id = table; id < added; id += 2) ids.push_back(id);
        std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) {
            return priority[static_cast<size_t>(a)] > priority[static_cast<size_t>(b)];
        });
        ids.resize(16);
        return ids;
    };
    auto check = [&](const char* when) {
        std::vector<NameHit> hits = table.Find("n", true, false, 16);
        std::vector<int32_t> got[2];
        for (const NameHit& hit : hits) got[hit.table].push_back(hit.id);
        EXPECT_EQ(got[0], expected(0)) << when;
        EXPECT_EQ(got[1], expected(1)) << when;
    };
    add(0, 20000);
    table.SetPriority(0, 19998, 100003);
    priority[19998] = 100003;
    table.SetPriority(1, 3, 99999);
    priority[3] = 99999;
    check("before any order");
    table.SettleOrder();
    add(20000, count);
    table.SetPriority(1, 29999, 100001);
    priority[29999] = 100001;
    check("rows stored after the order");
}

// Raises, removals and hidden flags that land while the rows are being put
// in order, before or after each row is copied, are all in the ordered rows.
TEST(NameTable, ChangesDuringAnOrderingAllLand) {
    const int32_t count = 60000;
    NameTable table;
    std::vector<NameRow> rows;
    for (int32_t id = 0; id < count; ++id) {
        std::string name = "c" + std::to_string(id) + ".txt";
        rows.push_back(NameRow{id % 3, id, name, "c:\\c\\" + name, 100000 + id % 5, false});
    }
    table.Add(rows);
    std::vector<int64_t> priority(static_cast<size_t>(count));
    for (int32_t id = 0; id < count; ++id) priority[static_cast<size_t>(id)] = 100000 + id % 5;
    std::vector<char> gone(static_cast<size_t>(count), 0);
    std::vector<char> hidden(static_cast<size_t>(count), 0);
    std::atomic<bool> ordered{false};
    std::thread orderer([&] {
        table.SettleOrder();
        ordered = true;
    });
    // Rows all over the table until the ordering ends, so that some change
    // before their copy and some after; too few removals to compact.
    int removed = 0;
    int hid = 0;
    for (int32_t step = 0; !ordered && step < 1000000; ++step) {
        int32_t id = static_cast<int32_t>((static_cast<int64_t>(step) * 7919) % count);
        size_t at = static_cast<size_t>(id);
        if (step % 3 == 0) {
            priority[at] += int64_t{1} << 32;
            table.SetPriority(id % 3, id, priority[at]);
        } else if (step % 3 == 1) {
            if (gone[at] || ++removed > 2000) continue;
            gone[at] = 1;
            table.Remove(id % 3, id);
        } else {
            if (hidden[at] || ++hid > 2000) continue;
            hidden[at] = 1;
            table.SetHidden(id % 3, id, true);
        }
    }
    orderer.join();
    table.SettleOrder();
    for (int t = 0; t < 3; ++t) {
        std::vector<int32_t> expected;
        for (int32_t id = t; id < count; id += 3) {
            if (!gone[static_cast<size_t>(id)] && !hidden[static_cast<size_t>(id)]) expected.push_back(id);
        }
        std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
            return priority[static_cast<size_t>(a)] > priority[static_cast<size_t>(b)];
        });
        ASSERT_GE(expected.size(), 40u);
        expected.resize(40);
        std::vector<int32_t> got;
        for (const NameHit& hit : table.Find("c", true, false, 40)) {
            if (hit.table == t) got.push_back(hit.id);
        }
        EXPECT_EQ(got, expected) << "table " << t;
    }
}
