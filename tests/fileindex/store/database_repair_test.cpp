// A damaged category database, found when it is opened or by the first
// statement that reads the damage: the file is kept once beside it, the
// database is made anew and asks to be indexed again, and the other
// categories keep their rows.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/database_repair.h"
#include "fileindex/store/kept_raises.h"
#include "fileindex/store/sql_statement.h"
#include "infra/diag_log.h"
#include "tests/fileindex/index_fixture.h"
#include "tests/fileindex/store/fault_vfs.h"

namespace {

std::vector<std::wstring> Paths(const wchar_t* folder, const wchar_t* extension, int count) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(std::wstring(L"c:\\") + folder + L"\\item " + std::to_wstring(i) + extension);
    return paths;
}

int64_t AllRows(sqlite3* db) {
    int64_t total = 0;
    for (int t = 0; t < kIndexTables; ++t) total += CountRows(db, "fileindex" + std::to_string(t));
    return total;
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::vector<std::wstring> Only(const wchar_t* category) { return {category}; }

// Ways a file gets damaged while the program is not running.
struct Damage {
    const char* name;
    std::string (*apply)(const std::string& file);
};

const Damage kDamages[] = {
    {"random bytes", [](const std::string& file) { return RandomBytes(file.size(), 7); }},
    {"cut to a third", [](const std::string& file) { return file.substr(0, file.size() / 3); }},
    {"pages overwritten after the first",
     [](const std::string& file) { return file.substr(0, 4096) + RandomBytes(file.size() - 4096, 11); }},
};

class DatabaseRepair : public IndexFixture {
protected:
    void Fill() {
        Insert(L"document", Paths(L"docs", L".doc", 3000));
        Insert(L"music", Paths(L"songs", L".mp3", 500));
    }
    std::wstring File() { return CategoryDatabasePath(L"document"); }
    // The document database damaged past its first page, while open: its
    // schema reads, the rows of an entry do not.
    std::string DamageWhileOpen(unsigned seed) {
        std::string file = ReadFileBytes(File());
        std::string damaged = file.substr(0, 4096) + RandomBytes(file.size() - 4096, seed);
        EXPECT_TRUE(WriteFileBytes(File(), damaged));
        return damaged;
    }
    std::wstring Log() { return data_.file(L"repair.diagnose"); }
    std::string LogText() { return ReadFileBytes(Log()); }
    void ExpectSound(const std::string& at) {
        EXPECT_EQ(QueryText(db(L"document"), "pragma integrity_check;"), "ok") << at;
        EXPECT_EQ(AllRows(db(L"document")), 0) << at;
        EXPECT_EQ(AllRows(db(L"music")), 500) << at << ": another category lost rows";
        EXPECT_EQ(CFileIndex::Instance().TakeRescanRequest(), Only(L"document")) << at;
        EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest().empty()) << at << ": one request";
        Insert(L"document", Paths(L"again", L".doc", 10));
        EXPECT_EQ(AllRows(db(L"document")), 10) << at;
        EXPECT_EQ(RaisePriority(L"document", L"c:\\again\\item 3.doc"), 0) << at;
    }
};

}  // namespace

// Damaged between two runs: opening finds it.
TEST_F(DatabaseRepair, AFileDamagedBeforeItOpensIsMadeAnew) {
    for (const Damage& damage : kDamages) {
        CFileIndex::Instance().TakeRescanRequest();
        Fill();
        CFileIndex::Instance().CloseDatabases();
        std::string damaged = damage.apply(ReadFileBytes(File()));
        ASSERT_TRUE(WriteFileBytes(File(), damaged));
        CFileIndex::Instance().OpenDatabases();
        if (std::string(damage.name) == "pages overwritten after the first") {
            // The schema reads well: the rows read by the names show it.
            EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest().empty()) << damage.name;
            CFileIndex::Instance().RemakeDamaged();
        }
        EXPECT_EQ(ReadFileBytes(DamagedCopyPath(L"document")), damaged) << damage.name << ": the damaged copy";
        ExpectSound(damage.name);
        CFileIndex::Instance().CloseDatabases();
        ::DeleteFileW(File().c_str());
        CFileIndex::Instance().OpenDatabases();
    }
}

// Damaged while the program runs: the first statement that reads the damage,
// on either thread's connection, has the database made anew at the next pass.
TEST_F(DatabaseRepair, AFileDamagedWhileOpenIsMadeAnewAtTheNextPass) {
    ASSERT_TRUE(WriteFileBytes(DamagedCopyPath(L"document"), "an older copy"));
    Fill();
    CFileIndex::Instance().CloseDatabases();
    CFileIndex::Instance().OpenDatabases(CFileIndex::NameLoading::Later);
    CFileIndex::Instance().TakeRescanRequest();
    std::string file = ReadFileBytes(File());
    std::string damaged = file.substr(0, 4096) + RandomBytes(file.size() - 4096, 3);
    ASSERT_TRUE(WriteFileBytes(File(), damaged));
    // The raise meets the damage; it is kept for the worker, not lost.
    EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 5.doc"), 0);
    EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest().empty()) << "made anew only by the worker";
    CFileIndex::Instance().RemakeDamaged();
    EXPECT_EQ(ReadFileBytes(DamagedCopyPath(L"document")), damaged) << "the older copy is replaced";
    ExpectSound("while open");
    CFileIndex::Instance().RemakeDamaged();
    EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest().empty()) << "nothing damaged any more";
}

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++count;
    return count;
}

// True when something woke the worker since the last look.
bool WorkerWoken() {
    std::deque<std::wstring> added;
    std::vector<std::wstring> removed, changed;
    bool woken = false;
    for (int got; (got = CollectChanges(added, removed, changed, 0)) >= 0;) woken = woken || got == 1;
    return woken;
}

// Creating the last three tables is refused, as a disk that fills up while
// the first two are created would.
int RefuseLastTables(void*, int action, const char* table, const char*, const char*, const char*) {
    return action == SQLITE_CREATE_TABLE && table && std::string(table) >= "fileindex2" ? SQLITE_DENY : SQLITE_OK;
}

std::vector<int> TablesOf(sqlite3* db) {
    std::vector<int> tables;
    for (int t = 0; t < kIndexTables; ++t) {
        if (QueryInt(db, TableSql("select count(*) from sqlite_master where name='fileindex", t, "';")) == 1)
            tables.push_back(t);
    }
    return tables;
}

}  // namespace

// The damaged copy could not be written whole: an older copy stays as it
// was, the log does not claim a copy, and the database is made anew all the
// same (the index matters more than the copy).
TEST_F(DatabaseRepair, ACopyThatFailsKeepsTheOlderOneAndSaysSo) {
    struct Case {
        const char* name;
        bool heldOpen;  // another program holds the copy's name open without sharing
    };
    for (const Case& c : {Case{"the copy held open", true}, Case{"the disk full while copying", false}}) {
        ASSERT_TRUE(WriteFileBytes(DamagedCopyPath(L"document"), "an older copy"));
        Fill();
        CFileIndex::Instance().TakeRescanRequest();
        DamageWhileOpen(5);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.heldOpen) {
            holder = ::CreateFileW(DamagedCopyPath(L"document").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        } else {
            UseFileWriteCallsForTesting(FaultFileCalls());
            ArmFault({FaultOp::Write, 1, SQLITE_FULL, true});
        }
        OpenDiagLogAt(Log());
        EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 5.doc"), 0);
        CFileIndex::Instance().RemakeDamaged();
        CloseDiagLog();
        if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        ClearFault();
        UseFileWriteCallsForTesting(nullptr);
        EXPECT_TRUE(ReadFileBytes(DamagedCopyPath(L"document")) == "an older copy") << c.name;
        std::string log = LogText();
        EXPECT_EQ(log.find("kept as"), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find("document database damaged (database disk image is malformed), could not be kept (error "),
                  std::string::npos)
            << c.name << ": " << log;
        EXPECT_EQ(::GetFileAttributesW((DamagedCopyPath(L"document") + L".part").c_str()), INVALID_FILE_ATTRIBUTES)
            << c.name << ": the unfinished copy is left behind";
        ExpectSound(c.name);
        KeptRaises::Instance().Take();
        CFileIndex::Instance().CloseDatabases();
        ::DeleteFileW(File().c_str());
        CFileIndex::Instance().OpenDatabases();
    }
}

// A repair that created two of the five tables did not happen: it asks for
// no scan, says so, and is done whole at its next try.
TEST_F(DatabaseRepair, ARepairThatCreatedSomeTablesIsReportedAndTriedAgain) {
    Fill();
    CFileIndex::Instance().TakeRescanRequest();
    std::string damaged = DamageWhileOpen(9);
    sqlite3* worker = db(L"document");
    sqlite3_set_authorizer(worker, RefuseLastTables, nullptr);
    OpenDiagLogAt(Log());
    EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 5.doc"), 0);
    CFileIndex::Instance().RemakeDamaged();
    EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest().empty()) << "a scan asked of a database that cannot take it";
    EXPECT_TRUE(CFileIndex::Instance().AwaitsRepair(L"document"));
    sqlite3_set_authorizer(worker, nullptr, nullptr);
    CFileIndex::Instance().SetRepairPauseForTesting(0);
    CFileIndex::Instance().RemakeDamaged();
    CFileIndex::Instance().SetRepairPauseForTesting(CFileIndex::kRepairPauseMs);
    CloseDiagLog();
    std::string log = LogText();
    EXPECT_EQ(Count(log, "document database damaged"), 2u) << log;
    EXPECT_NE(log.find(", kept as " + WideToUtf8(DamagedCopyPath(L"document")) +
                       ", could not be created anew: tried again in 300 s|"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(", kept before as " + WideToUtf8(DamagedCopyPath(L"document")) +
                       ", created anew, its files are indexed again|"),
              std::string::npos)
        << log;
    EXPECT_TRUE(ReadFileBytes(DamagedCopyPath(L"document")) == damaged) << "copied once, before the first try";
    EXPECT_EQ(TablesOf(worker), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(CFileIndex::Instance().AwaitsRepair(L"document"));
    ExpectSound("tried again");
}

// A file that lacks some of its tables (a repair or a first start cut short)
// gets every missing one when it opens; the rows of the others stay.
TEST_F(DatabaseRepair, OpeningCreatesEveryMissingTable) {
    Fill();
    CFileIndex::Instance().CloseDatabases();
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(WideToUtf8(File()).c_str(), &file), SQLITE_OK);
    for (int t : {1, 3, 4}) ASSERT_EQ(ExecuteSql(file, TableSql("drop table fileindex", t, ";").c_str()), SQLITE_OK);
    sqlite3_close(file);
    CFileIndex::Instance().TakeRescanRequest();
    CFileIndex::Instance().OpenDatabases();
    EXPECT_EQ(TablesOf(db(L"document")), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(CountRows(db(L"document"), "fileindex0"), 3000);
    EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest().empty()) << "no rows were lost";
    Insert(L"document", Paths(L"more", L".doc", 10));
    EXPECT_EQ(AllRows(db(L"document")), 3010);
}

// A damaged file that could not be made anew (the disk full) is tried again
// after a pause of minutes, not at every pass: until then its damage does
// not wake the worker, and the raises it could not take wait for it, one
// kept entry per path, without being tried.
TEST_F(DatabaseRepair, ACategoryNotMadeAnewWaitsForItsNextTryWithoutWakingTheWorker) {
    Fill();
    CFileIndex::Instance().CloseDatabases();
    UseCategoryFileLayerForTesting(FaultVfs());
    CFileIndex::Instance().OpenDatabases(CFileIndex::NameLoading::Later);
    CFileIndex::Instance().TakeRescanRequest();
    KeptRaises::Instance().Take();
    ASSERT_EQ(WatchVolumes({files_.path()}), 0);
    WorkerWoken();
    std::string damaged = DamageWhileOpen(13);
    OpenDiagLogAt(Log());

    EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 5.doc"), 0);
    EXPECT_TRUE(WorkerWoken()) << "the damage is news";
    EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 5.doc"), 0);
    EXPECT_FALSE(WorkerWoken()) << "the same damage woke the worker again";
    EXPECT_EQ(KeptRaises::Instance().size(), 1u) << "one entry for both raises";

    ArmFault({FaultOp::Write, 1, SQLITE_FULL, true});
    CFileIndex::Instance().RemakeDamaged();
    ClearFault();
    EXPECT_TRUE(CFileIndex::Instance().AwaitsRepair(L"document"));
    WorkerWoken();
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 6.doc"), 0);
        EXPECT_EQ(WriteKeptRaises(), -1);
        CFileIndex::Instance().RemakeDamaged();
        EXPECT_FALSE(WorkerWoken()) << "pass " << pass << ": a category given up woke the worker";
    }
    EXPECT_FALSE(KeptRaisesToWrite()) << "raises waiting for the repair count as work";
    EXPECT_EQ(KeptRaises::Instance().size(), 2u);

    CFileIndex::Instance().SetRepairPauseForTesting(0);
    CFileIndex::Instance().RemakeDamaged();
    CFileIndex::Instance().SetRepairPauseForTesting(CFileIndex::kRepairPauseMs);
    CloseDiagLog();
    std::string log = LogText();
    EXPECT_EQ(Count(log, "could not be created anew: tried again in 300 s|"), 1u) << log;
    EXPECT_EQ(Count(log, "created anew, its files are indexed again|"), 1u) << log;
    EXPECT_TRUE(ReadFileBytes(DamagedCopyPath(L"document")) == damaged);
    EXPECT_TRUE(KeptRaisesToWrite());
    EXPECT_EQ(WriteKeptRaises(), 0);
    EXPECT_EQ(KeptRaises::Instance().size(), 0u);
    ExpectSound("tried again after its pause");
    CFileIndex::Instance().CloseDatabases();
    UseCategoryFileLayerForTesting(nullptr);
}

// Raises the worker has not written yet: one entry per path that counts its
// uses, and no more entries than the bound however long the database stays
// unavailable.
TEST_F(DatabaseRepair, KeptRaisesHoldOneEntryPerPathAndABoundedNumber) {
    Insert(L"music", Paths(L"songs", L".mp3", 5));
    KeptRaises::Instance().Take();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(KeptRaises::Instance().Keep({L"music", L"c:\\songs\\item 2.mp3"}), i == 0);
    EXPECT_EQ(KeptRaises::Instance().size(), 1u);
    EXPECT_EQ(WriteKeptRaises(), 0);
    EXPECT_EQ(QueryInt(db(L"music"), "select priority from fileindex0 where fullpath='c:\\songs\\item 2.mp3';"),
              100000 + 3 * (int64_t{1} << 32));

    for (size_t i = 0; i < KeptRaises::kMostEntries + 50; ++i)
        KeptRaises::Instance().Keep({L"document", L"c:\\many\\" + std::to_wstring(i) + L".doc"});
    EXPECT_EQ(KeptRaises::Instance().size(), KeptRaises::kMostEntries);
    EXPECT_FALSE(KeptRaises::Instance().Keep({L"document", L"c:\\many\\9999.doc"})) << "past the bound";
    KeptRaises::Instance().Keep({L"document", L"c:\\many\\7.doc"});
    std::vector<KeptRaise> taken = KeptRaises::Instance().Take();
    taken.push_back({L"document", L"c:\\late.doc"});
    KeptRaises::Instance().Keep({L"document", L"c:\\many\\3.doc"});
    KeptRaises::Instance().PutBack(std::move(taken));
    taken = KeptRaises::Instance().Take();
    ASSERT_EQ(taken.size(), KeptRaises::kMostEntries);
    EXPECT_EQ(taken[3].uses, 2) << "kept meanwhile and put back: one entry";
    EXPECT_EQ(taken[7].uses, 2);
}
