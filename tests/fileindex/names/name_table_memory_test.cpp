// The names in memory when memory runs out part way through an operation:
// every allocation of an addition, a load, an ordering and a search fails
// in turn, and the table must then hold exactly what it held before (or
// everything), answer every search without a ghost row, and never keep a
// search waiting for good.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "fileindex/names/name_table.h"
#include "fileindex/names/pinyin_match.h"
#include "tests/fileindex/names/allocation_faults.h"

namespace {

struct Stored {
    std::string name;
    std::string path;
    int64_t priority;
};
using Contents = std::map<std::pair<int, int32_t>, Stored>;

// Row `id`: Latin and Chinese names, paths whose columns disagree, and a
// few priorities kept aside from the short form.
NameRow MakeRow(int32_t id, bool bigPriorities = true) {
    static const char* const stems[] = {"report", "年度报告", "data", "notes", "照片"};
    std::string name = std::string(stems[id % 5]) + std::to_string(id) + ".doc";
    std::string folder = "c:\\f" + std::to_string(id % 13) + "\\";
    std::string path = id % 11 == 0 ? folder + "other.doc" : folder + name;
    int64_t priority = bigPriorities && id % 7 == 0 ? 100000 + (int64_t{id} << 32) : 100000 + id % 3;
    return NameRow{id % 5, id, name, path, priority, id % 9 == 0};
}

std::vector<NameRow> MakeRows(int32_t from, int32_t to, bool bigPriorities = true) {
    std::vector<NameRow> rows;
    for (int32_t id = from; id < to; ++id) rows.push_back(MakeRow(id, bigPriorities));
    return rows;
}

void Note(Contents& contents, const std::vector<NameRow>& rows) {
    for (const NameRow& row : rows) contents[{row.table, row.id}] = Stored{row.name, row.path, row.priority};
}

// The table holds exactly `contents`: a search for everything lists each
// row once with its path and priority, rows() agrees, and the literal and
// the pinyin searches find exactly the rows whose names hold the keyword.
void ExpectHolds(NameTable& table, const Contents& contents, const std::string& when) {
    EXPECT_EQ(table.rows(), contents.size()) << when;
    Contents found;
    size_t twice = 0;
    for (const NameHit& hit : table.Find("", false, true, contents.size() + 100)) {
        auto [at, fresh] = found.emplace(std::make_pair(hit.table, hit.id), Stored{"", hit.path, hit.priority});
        twice += !fresh;
    }
    EXPECT_EQ(twice, 0u) << when;
    ASSERT_EQ(found.size(), contents.size()) << when;
    size_t wrong = 0;
    for (const auto& [key, row] : contents) {
        auto it = found.find(key);
        wrong += it == found.end() || it->second.path != row.path || it->second.priority != row.priority;
    }
    EXPECT_EQ(wrong, 0u) << when;
    PinyinKeyword pinyin;
    ASSERT_TRUE(pinyin.Prepare("ndbg"));
    size_t spelt = 0;
    size_t literal = 0;
    for (const auto& [key, row] : contents) {
        spelt += row.name.find("年度报告") != std::string::npos;
        literal += row.name.compare(0, 6, "report") == 0;
    }
    EXPECT_EQ(table.Find("ndbg", false, true, contents.size(), &pinyin).size(), spelt) << when;
    EXPECT_EQ(table.Find("REPORT", true, true, contents.size()).size(), literal) << when;
}

// Runs `operation` with the k-th allocation of this thread failing, for
// k = 1, 2, ... until it runs through; after each failure `check` sees the
// table. Returns how many allocations failed.
// Past `denseUpTo` every eighth or so is failed, for operations of many
// thousands of allocations.
template <typename Operation, typename Check>
long SweepFailures(Operation operation, Check check, long denseUpTo = LONG_MAX) {
    for (long k = 1;; k += k > denseUpTo ? k / 8 : 1) {
        FailAllocation(k, FaultThreads::This);
        bool threw = false;
        try {
            operation();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        bool fired = StopFailingAllocations();
        if (!fired) return k;
        EXPECT_TRUE(threw) << "allocation " << k;
        check(k);
        if (::testing::Test::HasFatalFailure()) return k;
    }
}

}  // namespace

// A batch of rows is added whole or not at all, whichever allocation fails:
// into an empty table, a table whose rows are in order, and one with a
// raise waiting for a row of the batch. The same batch added again then
// lands once, the waiting raise with it.
TEST(NameTableMemory, AddingRowsCompletesOrChangesNothing) {
    const int64_t raised = 100000 + (int64_t{9} << 32);
    for (int shape = 0; shape < 3; ++shape) {
        std::unique_ptr<NameTable> table;
        Contents before;
        const std::vector<NameRow> batch = MakeRows(1500, shape == 0 ? 1500 + 700 : 1500 + 400);
        auto prepare = [&] {
            table = std::make_unique<NameTable>();
            before.clear();
            if (shape == 0) return;
            std::vector<NameRow> rows = MakeRows(0, 1500);
            table->Add(rows);
            Note(before, rows);
            if (shape == 1) table->SettleOrder();
            if (shape == 2) table->SetPriority(1500 % 5, 1500, raised);
        };
        auto complete = [&] {
            Contents all = before;
            Note(all, batch);
            if (shape == 2) all[{1500 % 5, 1500}].priority = raised;
            return all;
        };
        prepare();
        long allocations = SweepFailures([&] { table->Add(batch); },
                                         [&](long k) {
                                             std::string when = "shape " + std::to_string(shape) + ", allocation " +
                                                                std::to_string(k);
                                             ExpectHolds(*table, before, when);
                                             table->Add(batch);
                                             ExpectHolds(*table, complete(), when + ", added again");
                                             prepare();
                                         });
        if (HasFatalFailure()) return;
        EXPECT_GT(allocations, 20) << "shape " << shape;
        ExpectHolds(*table, complete(), "shape " + std::to_string(shape) + " without a failure");
    }
}

namespace {

// A database of the five tables, as the category databases hold them.
std::vector<NameRow> FillDatabase(sqlite3* db, int32_t count) {
    std::vector<NameRow> rows = MakeRows(0, count);
    for (int t = 0; t < 5; ++t) {
        std::string sql = "create table fileindex" + std::to_string(t) +
                          "(id integer primary key, filename text, fullpath text, priority integer, filehide integer);";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    for (const NameRow& row : rows) {
        std::string sql = "insert into fileindex" + std::to_string(row.table) + " values(?1,?2,?3,?4,?5);";
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        sqlite3_bind_int64(insert, 1, row.id);
        sqlite3_bind_text(insert, 2, row.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, row.path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, row.priority);
        sqlite3_bind_int(insert, 5, row.hidden ? 1 : 0);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    return rows;
}

}  // namespace

// A load that runs out of memory at any point, in the first chunk or a
// later one, leaves the table as a new one is, not half loaded; the next
// load reads every row.
TEST(NameTableMemory, LoadingCompletesOrLeavesNoRows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    Contents all;
    Note(all, FillDatabase(db, 5000));
    auto table = std::make_unique<NameTable>();
    long allocations = SweepFailures([&] { table->Load(db); },
                                     [&](long k) {
                                         std::string when = "allocation " + std::to_string(k);
                                         ExpectHolds(*table, {}, when);
                                         table->Load(db);
                                         ExpectHolds(*table, all, when + ", loaded again");
                                         table = std::make_unique<NameTable>();
                                     },
                                     60);
    if (!HasFatalFailure()) {
        EXPECT_GT(allocations, 5000);
        ExpectHolds(*table, all, "without a failure");
    }
    sqlite3_close(db);
}

// A search that runs out of memory changes nothing: with rows in order,
// rows stored since and rows raised since, literal and pinyin.
TEST(NameTableMemory, FailedSearchChangesNothing) {
    NameTable table;
    Contents contents;
    std::vector<NameRow> rows = MakeRows(0, 3000);
    table.Add(rows);
    Note(contents, rows);
    table.SettleOrder();
    rows = MakeRows(3000, 3500);
    table.Add(rows);
    Note(contents, rows);
    for (int32_t id = 0; id < 3000; id += 97) {
        contents[{id % 5, id}].priority += int64_t{1} << 32;
        table.SetPriority(id % 5, id, contents[{id % 5, id}].priority);
    }
    PinyinKeyword pinyin;
    ASSERT_TRUE(pinyin.Prepare("zp"));
    for (bool byReadings : {false, true}) {
        SweepFailures([&] { table.Find("1", false, false, 16, byReadings ? &pinyin : nullptr); },
                      [&](long k) { ExpectHolds(table, contents, "allocation " + std::to_string(k)); });
    }
}

// An ordering on a thread of its own fails at every allocation in turn,
// its putting in place included, while another thread keeps adding rows
// and searching. No search may wait for good, and once the rows are put in
// order the table holds every row added.
TEST(NameTableMemory, FailedOrderingNeverStopsTheSearches) {
    for (long k = 1;; ++k) {
        // Left behind on purpose if a search never returns: its threads
        // could not be joined.
        auto* table = new NameTable;
        Contents contents;
        std::vector<NameRow> rows = MakeRows(0, 3000, false);
        table->Add(rows);
        Note(contents, rows);
        FailAllocation(k, FaultThreads::Others, true);
        // Shared with the searching thread, which outlives the test if it
        // never returns.
        struct Run {
            std::mutex lock;
            std::condition_variable ended;
            bool done = false;
            std::vector<NameRow> added;
        };
        auto run = std::make_shared<Run>();
        std::thread searcher([run, table] {
            SpareThisThread();
            // Rows come while the ordering runs (it allocates once it knows
            // which rows it orders), so that its putting in place has rows
            // to take over; too few to call for another ordering.
            const auto start = std::chrono::steady_clock::now();
            int afterFailure = 0;
            for (int32_t i = 3000;;) {
                bool failed = AllocationFailed();
                if (failed ? ++afterFailure > 30 : std::chrono::steady_clock::now() - start > std::chrono::seconds(2))
                    break;
                if (i < 4000 && AllocationsCounted() > 0) {
                    std::vector<NameRow> one = {MakeRow(i++, false)};
                    table->Add(one);
                    run->added.push_back(one[0]);
                }
                table->Find("report", true, true, 16);
            }
            std::lock_guard<std::mutex> hold(run->lock);
            run->done = true;
            run->ended.notify_all();
        });
        bool returned = false;
        {
            std::unique_lock<std::mutex> hold(run->lock);
            returned = run->ended.wait_for(hold, std::chrono::seconds(10), [&] { return run->done; });
        }
        bool fired = StopFailingAllocations();
        if (!returned) {
            searcher.detach();
            FAIL() << "a search waits for good after allocation " << k << " of the ordering failed";
        }
        searcher.join();
        Note(contents, run->added);
        table->SettleOrder();
        ExpectHolds(*table, contents, "allocation " + std::to_string(k));
        delete table;
        if (!fired || HasFatalFailure()) break;
    }
}
