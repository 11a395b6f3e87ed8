// The worker's batches beside the window thread's raises, and a batch that
// is asked to stop half way.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/sql_statement.h"
#include "tests/fileindex/index_fixture.h"
#include "tests/fileindex/store/fault_vfs.h"

namespace {

int64_t RowsUnder(sqlite3* db, const std::string& folder) {
    int64_t total = 0;
    for (int t = 0; t < 5; ++t) {
        total += CountRows(db, "fileindex" + std::to_string(t) + " where fullpath like '" + folder + "%'");
    }
    return total;
}

// Paths whose row ids all differ, so that every one of them gets a row.
std::deque<PendingEntry> NewBatch(size_t count) {
    std::deque<PendingEntry> batch;
    std::set<int32_t> ids;
    for (size_t i = 0; batch.size() < count; ++i) {
        std::wstring path = L"c:\\new\\folder" + std::to_wstring(i % 100) + L"\\report " + std::to_wstring(i) + L".doc";
        if (ids.insert(PathId(path)).second) batch.push_back(PendingEntry{path, 0});
    }
    return batch;
}

int32_t Read(const int32_t& counter) { return *static_cast<const volatile int32_t*>(&counter); }

}  // namespace

using IndexWriters = IndexFixture;

// The window raises on its own connection: a raise never runs inside the
// worker's transaction, so neither can make the other fail, and a raise the
// worker's part holds up is kept for the worker rather than waited for.
TEST_F(IndexWriters, RaisesFromTheWindowLandWhileTheWorkerStoresABatch) {
    std::vector<std::wstring> opened;
    for (int i = 0; i < 20; ++i) opened.push_back(L"c:\\old\\opened " + std::to_wstring(i) + L".doc");
    Insert(L"document", opened);
    std::deque<PendingEntry> batch = NewBatch(100000);
    std::atomic<bool> done{false};
    int result = -2;
    std::thread worker([&] {
        int32_t counter = 0;
        result = InsertRecords(db(L"document"), batch, nullptr, counter);
        done = true;
    });
    std::vector<int64_t> raises(opened.size(), 0);
    int failed = 0;
    // A user opens one file at a time: back to back, raises would hold the
    // database nearly all the time and starve the worker's parts.
    for (size_t k = 0; !done || k < 100; ++k) {
        size_t i = k % opened.size();
        if (RaisePriority(L"document", opened[i]) == 0) {
            ++raises[i];
        } else {
            ++failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    // What the window could not write while the batch was stored waits for
    // the worker's next pass.
    EXPECT_EQ(WriteKeptRaises(), 0);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(RowsUnder(db(L"document"), "c:\\new\\"), 100000);
    NameTable* names = CFileIndex::Instance().Names(db(L"document"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->rows(), 100020u);
    std::map<std::string, int64_t> inMemory;
    for (const NameHit& hit : names->Find("opened", false, true, 100)) inMemory[hit.path] = hit.priority;
    for (size_t i = 0; i < opened.size(); ++i) {
        int64_t expected = 100000 + (raises[i] << 32);
        std::string path = WideToUtf8(opened[i]);
        EXPECT_EQ(QueryInt(db(L"document"), "select priority from fileindex0 where fullpath='" + path + "'"), expected)
            << path;
        EXPECT_EQ(inMemory[path], expected) << path;
    }
}

// A stop lands between two committed parts: what the database holds is
// exactly what left the list, no journal is left open, and the rest is
// stored by the next batch.
TEST_F(IndexWriters, AStopEndsALongBatchBetweenCommittedParts) {
    std::deque<PendingEntry> batch = NewBatch(100000);
    std::vector<int> hidden(batch.size(), 0);
    hidden.back() = 1;
    int32_t counter = 0;
    int result = -2;
    std::thread worker([&] { result = InsertRecords(db(L"document"), batch, &hidden, counter); });
    while (Read(counter) < 40000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CFileIndex::Instance().RequestStop(true);
    worker.join();
    CFileIndex::Instance().RequestStop(false);

    EXPECT_EQ(result, -1);
    int64_t stored = RowsUnder(db(L"document"), "c:\\new\\");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 100000);
    EXPECT_EQ(stored + static_cast<int64_t>(batch.size()), 100000);
    EXPECT_EQ(hidden.size(), batch.size()) << "the flags left are those of the entries left";
    EXPECT_EQ(counter, stored);
    EXPECT_EQ(CFileIndex::Instance().Names(db(L"document"))->rows(), static_cast<size_t>(stored));
    EXPECT_FALSE(IsExistingFile(data_.file(L"document_diagnose.index-journal")));

    EXPECT_EQ(InsertRecords(db(L"document"), batch, &hidden, counter), 0);
    EXPECT_EQ(RowsUnder(db(L"document"), "c:\\new\\"), 100000);
    int64_t hiddenRows = 0;
    for (int t = 0; t < 5; ++t) hiddenRows += CountRows(db(L"document"), "fileindex" + std::to_string(t) + " where filehide=1");
    EXPECT_EQ(hiddenRows, 1);
}

// A row whose insert meets an I/O error half way through a part (SQLite may
// then have rolled the whole transaction back) ends the part: none of its
// rows is stored, none is counted, and the same part is stored whole when it
// is given again.
TEST_F(IndexWriters, ARowThatFailsEndsItsPartWhole) {
    std::deque<PendingEntry> old = NewBatch(20000);
    int32_t counter = 0;
    ASSERT_EQ(InsertRecords(db(L"document"), old, nullptr, counter), 0);
    CFileIndex::Instance().CloseDatabases();
    UseCategoryFileLayerForTesting(FaultVfs());
    RowBatch rows;
    for (int i = 0; i < 5000; ++i) rows.Add(L"c:\\part\\row " + std::to_wstring(i) + L".doc", 0, false);
    std::vector<int8_t> tables;
    // The reads of a part that goes well, to fail the one half way.
    CFileIndex::Instance().OpenDatabases(CFileIndex::NameLoading::Later);
    ArmFault({});
    {
        CategoryWriter probe(db(L"document"));
        ASSERT_TRUE(probe.StorePart(rows, counter, tables));
    }
    int reads = FaultCalls(FaultOp::Read);
    for (int t = 0; t < 5; ++t) {
        std::string sql = "delete from fileindex" + std::to_string(t) + " where fullpath like 'c:\\part\\%';";
        ASSERT_EQ(ExecuteSql(db(L"document"), sql.c_str()), SQLITE_OK);
    }
    CFileIndex::Instance().CloseDatabases();

    CFileIndex::Instance().OpenDatabases(CFileIndex::NameLoading::Later);
    ArmFault({FaultOp::Read, reads / 2, SQLITE_IOERR, false, PowerCut::None});
    counter = 0;
    bool stored = CategoryWriter(db(L"document")).StorePart(rows, counter, tables);
    bool fired = FaultFired();
    ClearFault();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(stored);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(RowsUnder(db(L"document"), "c:\\part\\"), 0) << "rows of a part that failed were committed";
    EXPECT_TRUE(sqlite3_get_autocommit(db(L"document")));
    EXPECT_TRUE(CategoryWriter(db(L"document")).StorePart(rows, counter, tables));
    EXPECT_EQ(RowsUnder(db(L"document"), "c:\\part\\"), 5000);
    EXPECT_EQ(counter, 5000);
    EXPECT_EQ(QueryText(db(L"document"), "pragma integrity_check;"), "ok");
    CFileIndex::Instance().CloseDatabases();
    UseCategoryFileLayerForTesting(nullptr);
    CFileIndex::Instance().OpenDatabases();
}

// A stop asked for while a part is stored ends that part, rolled back.
TEST_F(IndexWriters, AStopIsSeenWithinAPart) {
    RowBatch rows;
    for (int i = 0; i < 5000; ++i) rows.Add(L"c:\\part\\row " + std::to_wstring(i) + L".doc", 0, false);
    std::vector<int8_t> tables;
    int32_t counter = 0;
    CFileIndex::Instance().RequestStop(true);
    bool stored = CategoryWriter(db(L"document")).StorePart(rows, counter, tables);
    CFileIndex::Instance().RequestStop(false);
    EXPECT_FALSE(stored);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(RowsUnder(db(L"document"), "c:\\part\\"), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(db(L"document")));
}
