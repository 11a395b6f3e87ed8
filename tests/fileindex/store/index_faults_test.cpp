// Every way the index writes a category database, and the settings write
// that ends a scan, run with each call to the disk that can fail failing in
// turn: a full disk, an I/O error and a power cut at that call, and a power
// cut just after the call. Whatever happens, the call says it failed, the
// database is sound once opened again, the settings file holds the old value
// or the new one with every other key, and what a call said it wrote is all
// there.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/compaction.h"
#include "fileindex/store/kept_raises.h"
#include "fileindex/store/sql_statement.h"
#include "tests/fileindex/index_fixture.h"
#include "shell/settings.h"
#include "tests/fileindex/store/fault_vfs.h"

namespace {

constexpr wchar_t kCategory[] = L"document";
constexpr int kSeedRows = 1500;

std::wstring SeedPath(int i) { return L"c:\\seed\\folder" + std::to_wstring(i % 40) + L"\\paper " + std::to_wstring(i) + L".doc"; }
std::wstring NewPath(int i) { return L"c:\\new\\letter " + std::to_wstring(i) + L".doc"; }

// Rows of the path in all five tables, and the highest priority among them.
struct Found {
    int64_t rows = 0;
    int64_t priority = 0;
};

Found Find(sqlite3* db, const std::wstring& path) {
    Found found;
    std::string folded = WideToUtf8(LowerKeepWide(path));
    for (int t = 0; t < kIndexTables; ++t) {
        SqlStatement row(db, TableSql("select priority from fileindex", t, " where fullpath=?1;").c_str());
        row.Bind(1, folded);
        while (row.Step() == SQLITE_ROW) {
            ++found.rows;
            found.priority = std::max(found.priority, row.ColumnInt64(0));
        }
    }
    return found;
}

// A write path: what it does, and what the database holds after it.
struct WritePath {
    const char* name;
    // True when the call says it succeeded.
    std::function<bool()> run;
    // Checks the database after the call; `succeeded` is what the call said.
    std::function<void(sqlite3* db, bool succeeded, const std::string& at)> check;
    // Runs before the fault is armed, on the seeded database.
    std::function<void()> prepare = [] {};
};

// The settings file as a scan's end finds it.
const wchar_t kSettings[] = L"[participation]\r\nscan_interval=172800\r\nlast_scan_timestamp=100\r\n"
                            L"SearchType=document\r\n";

std::wstring SettingText(const wchar_t* key) {
    wchar_t value[64] = {};
    ::GetPrivateProfileStringW(L"participation", key, L"", value, 64, SettingsFile().c_str());
    return value;
}

int64_t PragmaInt(sqlite3* db, const char* sql) {
    SqlStatement pragma(db, sql);
    return pragma.Step() == SQLITE_ROW ? pragma.ColumnInt64(0) : -1;
}

std::deque<PendingEntry> NewEntries(int from, int count) {
    std::deque<PendingEntry> entries;
    for (int i = from; i < from + count; ++i) entries.push_back(PendingEntry{NewPath(i), 0});
    return entries;
}

int64_t NewRows(sqlite3* db) {
    int64_t there = 0;
    for (int t = 0; t < kIndexTables; ++t)
        there += CountRows(db, "fileindex" + std::to_string(t) + " where fullpath like 'c:\\new\\%'");
    return there;
}

// All of the new rows, or with a failure none of them: one transaction.
void CheckAllOrNone(sqlite3* db, bool succeeded, const std::string& at, int count) {
    EXPECT_EQ(NewRows(db), succeeded ? count : 0) << at;
}

std::vector<WritePath> WritePaths() {
    sqlite3* (*db)() = [] { return CFileIndex::Instance().Database(kCategory); };
    return {
        {"a scan part",
         [db] {
             RowBatch rows;
             for (int i = 0; i < 800; ++i) rows.Add(NewPath(i), 0, false);
             int32_t counter = 0;
             std::vector<int8_t> tables;
             return CategoryWriter(db()).StorePart(rows, counter, tables);
         },
         [](sqlite3* file, bool succeeded, const std::string& at) { CheckAllOrNone(file, succeeded, at, 800); }},
        {"a change batch",
         [db] {
             std::deque<PendingEntry> entries = NewEntries(0, 30);
             int32_t counter = 0;
             bool removed = DeleteRecord(db(), LowerKeepWide(SeedPath(7))) == 0;
             return InsertRecords(db(), entries, nullptr, counter) == 0 && removed;
         },
         [](sqlite3* file, bool succeeded, const std::string& at) {
             if (succeeded) {
                 EXPECT_EQ(Find(file, SeedPath(7)).rows, 0) << at;
             }
             int64_t there = NewRows(file);
             if (succeeded) {
                 EXPECT_EQ(there, 30) << at;
             }
             EXPECT_TRUE(there == 0 || there == 30) << at << ": " << there;
         }},
        // The window never fails a raise: one the database did not take is
        // kept for the worker. Written now is what counts as success here.
        {"a priority raise",
         [] {
             KeptRaises::Instance().Take();
             return RaisePriority(kCategory, LowerKeepWide(SeedPath(11))) == 0 && KeptRaises::Instance().size() == 0;
         },
         [](sqlite3* file, bool succeeded, const std::string& at) {
             EXPECT_EQ(Find(file, SeedPath(11)).priority, 100000 + (succeeded ? int64_t{1} << 32 : 0)) << at;
             EXPECT_EQ(KeptRaises::Instance().Take().size(), succeeded ? 0u : 1u) << at << ": the raise is kept";
         }},
        // A transaction larger than its cache spills pages to the file before
        // it commits, with a size hint each time the file grows.
        {"a part larger than its cache",
         [db] {
             ExecuteSql(db(), "pragma cache_size=8;");
             RowBatch rows;
             for (int i = 0; i < 600; ++i) rows.Add(NewPath(i), 0, false);
             if (ExecuteSql(db(), "begin immediate;") != SQLITE_OK) return false;
             bool ok = true;
             for (int t = 0; t < 2 && ok; ++t) {
                 SqlStatement insert(db(), TableSql("insert into fileindex", 3 + t, " values(?,?,?,?,0);").c_str());
                 for (size_t i = static_cast<size_t>(t); i < rows.size() && ok; i += 2) {
                     insert.Bind(1, rows[i].id);
                     insert.BindStatic(2, rows.Name(rows[i]));
                     insert.BindStatic(3, rows.Path(rows[i]));
                     insert.Bind(4, RowBatch::Priority(rows[i]));
                     ok = insert.Step() == SQLITE_DONE && !sqlite3_get_autocommit(db());
                     insert.Reset();
                 }
             }
             ok = ok && ExecuteSql(db(), "commit;") == SQLITE_OK;
             if (!sqlite3_get_autocommit(db())) ExecuteSql(db(), "rollback;");
             return ok;
         },
         [](sqlite3* file, bool succeeded, const std::string& at) { CheckAllOrNone(file, succeeded, at, 600); }},
        // Rows added and removed again leave free pages, which the
        // compaction takes out of the file (it shrinks: truncates come in).
        {"the compaction", [db] { return CompactDatabase(db()) == 0; },
         [](sqlite3* file, bool succeeded, const std::string& at) {
             if (succeeded) {
                 EXPECT_EQ(PragmaInt(file, "pragma freelist_count;"), 0) << at;
             }
             EXPECT_EQ(CountRows(file, "fileindex0 where fullpath like 'c:\\gone\\%'"), 0) << at;
         },
         [db] {
             std::deque<PendingEntry> gone;
             for (int i = 0; i < 3000; ++i) gone.push_back(PendingEntry{L"c:\\gone\\file " + std::to_wstring(i) + L".doc", 0});
             int32_t counter = 0;
             InsertRecords(db(), gone, nullptr, counter);
             for (int t = 0; t < kIndexTables; ++t)
                 ExecuteSql(db(), TableSql("delete from fileindex", t, " where fullpath like 'c:\\gone\\%';").c_str());
         }},
        // The time a full scan ended, written to the settings file.
        {"a settings write", [] { return WriteSettingInt(L"last_scan_timestamp", 200) == 0; },
         [](sqlite3*, bool succeeded, const std::string& at) {
             std::wstring stamp = SettingText(L"last_scan_timestamp");
             if (succeeded) {
                 EXPECT_EQ(stamp, L"200") << at;
             }
             EXPECT_TRUE(stamp == L"100" || stamp == L"200") << at << ": " << WideToUtf8(stamp);
             EXPECT_EQ(SettingText(L"scan_interval"), L"172800") << at;
             EXPECT_EQ(SettingText(L"SearchType"), L"document") << at;
         }},
    };
}

struct Fault {
    const char* name;
    FaultOp op;
    int error;
    bool lasting;
    PowerCut cut;
    bool afterTheCall = false;  // the cut comes once the call has answered
    // Once the disk works again, the window's own connection opens a result
    // (rolling back the journal the failed call left) before the path is
    // tried again on the worker's connection.
    bool windowBeforeRetry = false;
};

const Fault kFaults[] = {
    {"disk full from write", FaultOp::Write, SQLITE_FULL, true, PowerCut::None},
    {"I/O error at write", FaultOp::Write, SQLITE_IOERR, false, PowerCut::None},
    {"I/O error at sync", FaultOp::Sync, SQLITE_IOERR, false, PowerCut::None},
    {"I/O error at read", FaultOp::Read, SQLITE_IOERR, false, PowerCut::None},
    {"I/O error at truncate", FaultOp::Truncate, SQLITE_IOERR, false, PowerCut::None},
    {"power cut at write, unsynced dropped", FaultOp::Write, SQLITE_IOERR, false, PowerCut::Drop},
    {"power cut at write, unsynced torn", FaultOp::Write, SQLITE_IOERR, false, PowerCut::Tear},
    {"power cut at sync, unsynced torn", FaultOp::Sync, SQLITE_IOERR, false, PowerCut::Tear},
    {"power cut after the call", FaultOp::Write, SQLITE_IOERR, false, PowerCut::Drop, true},
    {"disk full from write, the window rolls back before the retry", FaultOp::Write, SQLITE_FULL, true,
     PowerCut::None, false, true},
    {"I/O error at write, the window rolls back before the retry", FaultOp::Write, SQLITE_IOERR, false,
     PowerCut::None, false, true},
};

// The entry the window opens between the failure and the retry.
constexpr int kWindowRaised = 13;

class IndexFaults : public ::testing::Test {
protected:
    void SetUp() override {
        UseCategoryFileLayerForTesting(FaultVfs());
        UseFileWriteCallsForTesting(FaultFileCalls());
        CFileIndex::Instance().OpenDatabases();
        std::deque<PendingEntry> seed;
        for (int i = 0; i < kSeedRows; ++i) seed.push_back(PendingEntry{SeedPath(i), 0});
        int32_t counter = 0;
        ASSERT_EQ(InsertRecords(CFileIndex::Instance().Database(kCategory), seed, nullptr, counter), 0);
        CFileIndex::Instance().CloseDatabases();
        seed_ = ReadFileBytes(CategoryDatabasePath(kCategory));
    }
    void TearDown() override {
        ClearFault();
        CFileIndex::Instance().CloseDatabases();
        UseCategoryFileLayerForTesting(nullptr);
        UseFileWriteCallsForTesting(nullptr);
    }

    // The seeded database, opened through the fault layer.
    void Reset() {
        CFileIndex::Instance().CloseDatabases();
        std::wstring file = CategoryDatabasePath(kCategory);
        ::DeleteFileW((file + L"-journal").c_str());
        ASSERT_TRUE(WriteFileBytes(file, seed_));
        std::wstring settings(kSettings);
        ASSERT_TRUE(WriteFileBytes(SettingsFile(), "\xFF\xFE" + std::string(reinterpret_cast<const char*>(settings.data()),
                                                                            settings.size() * sizeof(wchar_t))));
        CFileIndex::Instance().OpenDatabases(CFileIndex::NameLoading::Later);
    }

    // The calls of each kind the path makes when nothing fails.
    void Count(const WritePath& path, int calls[4]) {
        Reset();
        path.prepare();
        ArmFault({});
        EXPECT_TRUE(path.run()) << path.name;
        for (int op = 0; op < 4; ++op) calls[op] = FaultCalls(static_cast<FaultOp>(op));
        ClearFault();
    }

    // Runs the path with the fault at the k-th call; false when the fault did
    // not come (the path makes fewer calls).
    bool RunWithFault(const WritePath& path, const Fault& fault, int k) {
        Reset();
        path.prepare();
        ArmFault({fault.op, fault.afterTheCall ? 0 : k, fault.error, fault.lasting, fault.cut});
        bool succeeded = path.run();
        if (fault.afterTheCall) CutPowerNow();
        bool fired = fault.afterTheCall || FaultFired();
        ClearFault();
        std::string at = std::string(path.name) + ", " + fault.name + " #" + std::to_string(k);
        if (fault.afterTheCall) {
            EXPECT_TRUE(succeeded) << at << ": nothing failed";
        } else if (fired) {
            EXPECT_FALSE(succeeded) << at << ": the call says it succeeded";
        }
        if (fault.windowBeforeRetry) {
            KeptRaises::Instance().Take();
            RaisePriority(kCategory, LowerKeepWide(SeedPath(kWindowRaised)));
            EXPECT_EQ(KeptRaises::Instance().size(), 0u) << at << ": the window's raise was not written";
            succeeded = path.run();
        }
        CFileIndex::Instance().CloseDatabases();
        sqlite3* plain = nullptr;
        EXPECT_EQ(sqlite3_open_v2(WideToUtf8(CategoryDatabasePath(kCategory)).c_str(), &plain, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        EXPECT_EQ(QueryText(plain, "pragma integrity_check;"), "ok") << at;
        int64_t seeded = 0;
        for (int i = 0; i < kSeedRows; i += 97) seeded += Find(plain, SeedPath(i)).rows;
        EXPECT_EQ(seeded, (kSeedRows + 96) / 97) << at;
        int64_t total = 0;
        for (int t = 0; t < kIndexTables; ++t) total += CountRows(plain, "fileindex" + std::to_string(t));
        EXPECT_GE(total, kSeedRows - 1) << at;
        if (fault.windowBeforeRetry) {
            EXPECT_EQ(Find(plain, SeedPath(kWindowRaised)).priority, 100000 + (int64_t{1} << 32)) << at;
        }
        path.check(plain, succeeded, at);
        sqlite3_close(plain);
        return fired;
    }

    ScratchDataFolder data_;
    std::string seed_;
};

// Every call of a kind, or as many spread over them from the first to the
// last: a path reads hundreds of pages, and each point opens the databases.
std::vector<int> FaultPoints(int calls) {
    constexpr int kMostPoints = 12;
    std::vector<int> points;
    for (int i = 0; i < std::min(calls, kMostPoints); ++i)
        points.push_back(calls <= kMostPoints ? i + 1 : 1 + i * (calls - 1) / (kMostPoints - 1));
    return points;
}

int FailedChecks() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

}  // namespace

TEST_F(IndexFaults, EveryWritePathKeepsItsCommitsAtEveryFaultPoint) {
    int points = 0, failed = 0;
    for (const WritePath& path : WritePaths()) {
        int calls[4] = {};
        Count(path, calls);
        int pathPoints = 0, pathFailed = 0;
        for (const Fault& fault : kFaults) {
            std::vector<int> points = fault.afterTheCall ? std::vector<int>{1} : FaultPoints(calls[static_cast<int>(fault.op)]);
            for (int k : points) {
                int before = FailedChecks();
                if (RunWithFault(path, fault, k)) ++pathPoints;
                if (FailedChecks() > before) ++pathFailed;
            }
        }
        std::printf("%s: %d fault points, %d failed (writes %d, syncs %d, reads %d, truncates %d)\n", path.name,
                    pathPoints, pathFailed, calls[0], calls[1], calls[2], calls[3]);
        points += pathPoints;
        failed += pathFailed;
    }
    std::printf("fault points: %d, failed: %d\n", points, failed);
    EXPECT_GT(points, 0);
}
