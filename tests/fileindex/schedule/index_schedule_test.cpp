/*
 * Tests the catalog pass end to end, against a fake C: drive that serves change-journal
 * enumeration buffers and against real files in the test folder watched by the change monitor.
 * Rows and AllRows read the category databases directly, so results are checked in the stored
 * tables and not only through searches. The fixture clears the folder lists, the schedule and the
 * queued new paths before each test. UseVolume installs a CVolumeReader over the fake device, and
 * teardown unhooks it again. Most tests run passes in a bounded loop until the expected state
 * appears, then check the rows, the names in memory, the settings and the diagnostic log.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/schedule/index_preparation.h"
#include "fileindex/schedule/index_schedule.h"
#include "fileindex/index_search.h"
#include "fileindex/store/sql_statement.h"
#include "fileindex/schedule/recent_items.h"
#include "fileindex/disk/volume_reader.h"
#include "infra/diag_log.h"
#include "shell/settings.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/fileindex/index_fixture.h"
#include "tests/fileindex/disk/fake_volume_device.h"

namespace {

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// Adds up the matches in fileindex0 to fileindex4 of the category, so a path stored in any of the
// five tables counts once for each row it has.
int64_t Rows(const wchar_t* category, const std::wstring& path) {
    std::string tail;
    int64_t total = 0;
    for (int t = 0; t < 5; ++t) {
        total += CountRows(CFileIndex::Instance().Database(category),
                           "fileindex" + std::to_string(t) + " where fullpath='" + Utf8(path) + "'");
    }
    return total;
}

// Every row of the six databases: "category|table|id|filename|fullpath|priority|filehide".
std::set<std::string> AllRows() {
    std::set<std::string> rows;
    for (const wchar_t* category : kFileCategories) {
        sqlite3* db = CFileIndex::Instance().Database(category);
        for (int t = 0; t < 5; ++t) {
            std::string sql = "select id, filename, fullpath, priority, filehide from fileindex" + std::to_string(t);
            sqlite3_stmt* stmt = nullptr;
            // A table that cannot be prepared is skipped, so the snapshot holds only the tables
            // that exist.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Each key starts with the category and the table number, so equal ids in
                // different tables stay distinct entries in the set.
                std::string row = Utf8(category) + "|" + std::to_string(t);
                for (int c = 0; c < 5; ++c) {
                    const unsigned char* text = sqlite3_column_text(stmt, c);
                    // A NULL column becomes "<null>", so it cannot compare equal to an empty text.
                    row += "|" + std::string(text ? reinterpret_cast<const char*>(text) : "<null>");
                }
                rows.insert(row);
            }
            sqlite3_finalize(stmt);
        }
    }
    return rows;
}

// The change journal's view of a folder tree: one record per entry, the tree
// as drive C:, every folder entered (the journal knows no exclusions).
void JournalOf(const std::wstring& folder, uint64_t parent, uint64_t& next, UsnBuffer& out) {
    WIN32_FIND_DATAW data;
    // The folder must end with a backslash, because the pattern is the folder followed directly by
    // "*"; the recursive call passes folder + name + "\\" for the same reason.
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // References are handed out from next in walk order, and each entry records its parent's
        // reference. The caller starts with parent 5, which the other tests also give to top-level
        // entries, so the paths come out under c:\.
        uint64_t reference = next++;
        out.Add(reference, parent, data.dwFileAttributes, name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) JournalOf(folder + name + L"\\", reference, next, out);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

// Another reader of a category file: while it holds its read transaction,
// the worker's commit cannot get the file to itself.
class ReadLock {
public:
    explicit ReadLock(const wchar_t* category) {
        sqlite3_open_v2(WideToUtf8(CategoryDatabasePath(category)).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite's plain "begin" takes no lock by itself; the select inside the open transaction
        // is what takes the read lock, and that lock stays until the commit in the destructor.
        ExecuteSql(db_, "begin; select count(*) from fileindex0;");
    }
    ~ReadLock() {
        ExecuteSql(db_, "commit;");
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// The process-wide reader answers from a fake C: for one test.
class ScheduleTest : public IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        // No folder lists are set, so nothing is excluded unless a test sets its own lists.
        CFileIndex::Instance().SetListsForTesting({}, {}, {});
        // The schedule and the queued paths are reset, so that a test's first pass does not
        // inherit state from an earlier test.
        ResetScheduleForTesting();
        NewPaths().clear();
    }
    void TearDown() override {
        // The reader is unhooked before reader_ is destroyed along with the fixture, so the
        // installed pointer does not outlive it.
        SetVolumeReaderForTesting(nullptr);
        InitDiagChannels(false, false, false);
        IndexFixture::TearDown();
    }
    void UseVolume(UsnBuffer& c) { UseVolume(std::vector<std::string>{c.bytes()}); }
    // Each string in outputs is one answer of the fake device to an enumeration request, taken in
    // order. The reader is rebuilt over the device and its volumes are opened before it is
    // installed. The list that OpenVolumes fills is not used.
    void UseVolume(std::vector<std::string> outputs) {
        device_.drives[L'C'].outputs = std::move(outputs);
        reader_ = std::make_unique<CVolumeReader>(device_);
        std::vector<std::wstring> others;
        reader_->OpenVolumes(others);
        SetVolumeReaderForTesting(reader_.get());
    }
    // Counts the FSCTL_ENUM_USN_DATA requests that the fake C: received; the tests use this count
    // to tell whether a pass scanned.
    size_t EnumCalls() const {
        auto codes = device_.CodesOf(L'C');
        return std::count(codes.begin(), codes.end(), static_cast<DWORD>(FSCTL_ENUM_USN_DATA));
    }

    FakeVolumeDevice device_;
    std::unique_ptr<CVolumeReader> reader_;
};

}  // namespace

// No last_scan_timestamp is set, so the first pass scans, stores the files, and writes the timings
// group of the diagnostic log.
TEST_F(ScheduleTest, FirstStartScansOnceAndReportsTimings) {
    UsnBuffer c;
    // notes.txt is hidden, so its row must carry filehide=1.
    c.Dir(10, 5, L"Docs").File(11, 10, L"Plan.DOC").File(12, 10, L"notes.txt", FILE_ATTRIBUTE_HIDDEN);
    c.Dir(20, 5, L"src").File(21, 20, L"main.cpp").File(22, 20, L"setup.lnk").File(23, 20, L"tool.exe");
    UseVolume(c);
    std::wstring log = data_.file(L"t.diagnose");
    InitDiagChannels(true, false, false);
    OpenDiagLogAt(log);
    ASSERT_EQ(CatalogPass(), 0);
    CloseDiagLog();

    // The names are stored in lower case: Plan.DOC in Docs is found as c:\docs\plan.doc.
    EXPECT_EQ(Rows(L"document", L"c:\\docs\\plan.doc"), 1);
    EXPECT_EQ(QueryInt(db(L"document"), "select filehide from fileindex0 where fullpath='c:\\docs\\notes.txt'"), 1);
    EXPECT_EQ(Rows(L"other", L"c:\\src\\main.cpp"), 1);
    EXPECT_EQ(Rows(L"software", L"c:\\src\\tool.exe"), 1);
    EXPECT_GT(ReadSettingInt(L"last_scan_timestamp", 0), 0);
    // -1 means that no scan is running, so the value is back to -1 once the pass has returned.
    EXPECT_EQ(ScanProgress(), -1.0);

    std::string text = ReadFileBytes(log);
    size_t at = text.find("log=&IndexFileName=");
    ASSERT_NE(at, std::string::npos) << text;
    // Skipping 4 characters drops "log=", so timings starts at the first "&IndexFileName=" and
    // ends before "|timestamp=".
    std::string timings = text.substr(at + 4, text.find("|timestamp=", at) - at - 4);
    std::vector<std::string> groups;
    // 15 is the length of "&IndexFileName="; the group name runs up to the next '&'. For example,
    // "&IndexFileName=software&IndexTime=..." gives "software".
    for (size_t p = 0; (p = timings.find("&IndexFileName=", p)) != std::string::npos; ++p) {
        groups.push_back(timings.substr(p + 15, timings.find('&', p + 15) - p - 15));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"software", "document", "other", "counts_time"})) << timings;
    EXPECT_NE(timings.find("&IndexFileName=document&IndexTime="), std::string::npos);
    EXPECT_NE(timings.find("&Indexscount=2&IndexFileName=other"), std::string::npos) << timings;
    EXPECT_NE(text.find("type=catalogfile|begin catalog file,scan files=5|"), std::string::npos);
    EXPECT_NE(text.find("type=scandisk|begin scan disk|"), std::string::npos);

    // The first pass wrote last_scan_timestamp, so the second pass must make no further
    // enumeration requests.
    size_t calls = EnumCalls();
    ASSERT_EQ(CatalogPass(), 0);
    EXPECT_EQ(EnumCalls(), calls) << "the second pass does not scan";
}

// A scan_interval of 0 makes every pass scan, even though last_scan_timestamp has just been set to
// now.
TEST_F(ScheduleTest, IntervalZeroScansEveryPass) {
    WriteSettingInt(L"scan_interval", 0);
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    UsnBuffer c;
    c.File(11, 5, L"a.doc");
    UseVolume(c);
    CatalogPass();
    size_t first = EnumCalls();
    // served is set back to 0 before each further scan, so the fake device answers the second
    // enumeration as well.
    device_.drives[L'C'].served = 0;
    CatalogPass();
    EXPECT_GT(first, 0u);
    // Doubling means that the second scan made exactly as many requests as the first.
    EXPECT_EQ(EnumCalls(), 2 * first);
}

// Four buffers of 5000 files make 20000 files, so the scan lasts long enough for the sampler to
// catch it running.
TEST_F(ScheduleTest, ProgressStaysBetweenZeroAndOneWhileScanning) {
    std::vector<std::string> outputs;
    for (int b = 0; b < 4; ++b) {
        UsnBuffer c(100 + 5000 * (b + 1));
        if (b == 0) c.Dir(10, 5, L"docs");
        // References 100 to 20099 carry the names file0.doc to file19999.doc, all with parent 10,
        // the docs folder.
        for (int i = 5000 * b; i < 5000 * (b + 1); ++i) c.File(100 + i, 10, L"file" + std::to_wstring(i) + L".doc");
        outputs.push_back(c.bytes());
    }
    UseVolume(outputs);
    std::atomic<bool> done{false};
    std::vector<double> samples;
    // The sampler reads the progress about once a millisecond. samples is touched only by this
    // thread until join.
    std::thread sampler([&] {
        while (!done) {
            samples.push_back(ScanProgress());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    CatalogPass();
    done = true;
    sampler.join();
    size_t inside = 0;
    for (double s : samples) {
        // Any value other than -1 must lie between 0 and 1 inclusive.
        EXPECT_TRUE(s == -1.0 || (s >= 0.0 && s <= 1.0)) << s;
        if (s >= 0.0) ++inside;
    }
    EXPECT_GT(inside, 0u);
    EXPECT_EQ(ScanProgress(), -1.0);
    EXPECT_EQ(Rows(L"document", L"c:\\docs\\file19999.doc"), 1);
}

TEST_F(ScheduleTest, ChangesOnDiskReachTheDatabasesInTheNextPasses) {
    // A recent timestamp keeps the pass from scanning, so the changes below can reach the
    // databases only through the monitor.
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    std::wstring x = MakeFile(L"x.doc"), gone = MakeFile(L"gone.doc"), plain = MakeFile(L"plain.doc");
    Insert(L"document", {x, gone, plain});
    // Wine reports no changes in folders that existed below the watched one
    // before the watch began, so the watch sits on the test's own folder.
    ASSERT_EQ(WatchVolumes({files_.path()}), 0);
    std::wstring root = files_.path();
    ASSERT_TRUE(::CreateDirectoryW((root + L"新建").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(root + L"新建\\Report.txt", "x"));
    ASSERT_TRUE(::MoveFileW((root + L"x.doc").c_str(), (root + L"y.doc").c_str()));
    ASSERT_TRUE(::DeleteFileW((root + L"gone.doc").c_str()));
    ASSERT_TRUE(::SetFileAttributesW((root + L"plain.doc").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // The expected paths are lower-cased, as stored: 新建\Report.txt becomes 新建\report.txt.
    std::wstring report = LowerKeepWide(root + L"新建\\report.txt"), y = LowerKeepWide(root + L"y.doc");
    auto settled = [&] {
        return Rows(L"document", report) == 1 && Rows(L"document", y) == 1 && Rows(L"document", x) == 0 &&
               Rows(L"document", gone) == 0 &&
               QueryInt(db(L"document"), "select filehide from fileindex0 where fullpath='" + Utf8(plain) + "'") == 1;
    };
    // At most 30 passes run, stopping as soon as all five checks hold; the checks are then
    // repeated one by one, so a failure shows which of them failed.
    for (int pass = 0; pass < 30 && !settled(); ++pass) CatalogPass();
    EXPECT_EQ(Rows(L"document", report), 1);
    EXPECT_EQ(Rows(L"document", y), 1);
    EXPECT_EQ(Rows(L"document", x), 0);
    EXPECT_EQ(Rows(L"document", gone), 0);
    EXPECT_EQ(QueryInt(db(L"document"), "select filehide from fileindex0 where fullpath='" + Utf8(plain) + "'"), 1);
}

namespace {

// The completions still queued for earlier tests' watches (and wakes left by
// their raises) are taken, so that the next pass takes the batch of the
// test's own watch.
void DrainChanges() {
    std::deque<std::wstring> added;
    std::vector<std::wstring> removed, changed;
    // Loops until CollectChanges returns a negative value, and throws away whatever it collected.
    while (CollectChanges(added, removed, changed) >= 0) {
    }
    // Lost-root reports left by earlier watches are taken as well, so they do not start a
    // relisting in this test.
    TakeLostRoots();
}

}  // namespace

// The walker lists a folder a moment before the monitor's batch reports a
// rename and a deletion in it, and what it found is stored in the same pass:
// the old name and the deleted file must not come back with it.
TEST_F(ScheduleTest, PathsFoundBeforeTheirRemovalDoNotComeBack) {
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    std::wstring root = files_.path();
    std::wstring x = MakeFile(L"x.doc"), gone = MakeFile(L"gone.doc");
    Insert(L"document", {x, gone});
    // Draining comes before the watch starts, so the queue holds only this watch's batch.
    DrainChanges();
    ASSERT_EQ(WatchVolumes({root}), 0);
    ASSERT_TRUE(::MoveFileW((root + L"x.doc").c_str(), (root + L"y.doc").c_str()));
    ASSERT_TRUE(::DeleteFileW((root + L"gone.doc").c_str()));
    ::Sleep(100);
    // The old names are queued as if the walker had found them before the rename and the deletion.
    NewPaths().push_back(root + L"x.doc");
    NewPaths().push_back(root + L"gone.doc");
    std::wstring y = LowerKeepWide(root + L"y.doc");
    for (int pass = 0; pass < 10 && (Rows(L"document", y) == 0 || Rows(L"document", gone) != 0); ++pass)
        CatalogPass();
    // One more pass after the loop shows that a later pass does not bring back the removed paths.
    CatalogPass();
    EXPECT_EQ(Rows(L"document", y), 1);
    EXPECT_EQ(Rows(L"document", x), 0);
    EXPECT_EQ(Rows(L"document", gone), 0);
    NameTable* names = CFileIndex::Instance().Names(db(L"document"));
    EXPECT_TRUE(names->Find("gone", false, true, 10).empty());
    // The name table must not keep the old name or the deleted file either.
    EXPECT_EQ(names->Find("x.doc", false, true, 10).size(), 0u);
}

// Files removed in a burst that the monitor's buffer cannot hold: the watch
// reports lost changes instead of their names, and once the root is listed
// again their rows are gone from every category and from the names; a file
// still there keeps its row and its use count.
TEST_F(ScheduleTest, FilesRemovedWhileARootsChangesAreLostLeaveAfterItsListing) {
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    const std::wstring root = files_.path();
    std::vector<std::wstring> docs, songs;
    // 150 long-named pairs make 300 deletions, which is meant to overflow the monitor's buffer.
    for (int i = 0; i < 150; ++i) {
        const std::wstring stem = L"a file with a long name to fill the buffer " + std::to_wstring(i);
        docs.push_back(MakeFile(stem + L".doc"));
        songs.push_back(MakeFile(stem + L".mp3"));
    }
    const std::wstring kept = MakeFile(L"kept.doc");
    Insert(L"document", docs);
    Insert(L"document", {kept});
    Insert(L"music", songs);
    // kept gets a raised priority that is written out. keptPriority records that value, so that
    // after the relisting the row can be shown to have kept it and not to have been stored afresh.
    ASSERT_EQ(RaisePriority(L"document", kept), 0);
    ASSERT_EQ(WriteKeptRaises(), 0);
    const int64_t keptPriority =
        QueryInt(db(L"document"), "select priority from fileindex0 where fullpath='" + Utf8(kept) + "'");
    DrainChanges();
    std::wstring log = data_.file(L"t.diagnose");
    InitDiagChannels(false, false, true);
    OpenDiagLogAt(log);
    ASSERT_EQ(WatchVolumes({root}), 0);
    for (size_t i = 0; i < docs.size(); ++i) {
        ASSERT_TRUE(::DeleteFileW(docs[i].c_str()));
        ASSERT_TRUE(::DeleteFileW(songs[i].c_str()));
    }
    ::Sleep(200);
    // Counts the remaining long-named documents plus every music row; every music file in the
    // folder was deleted, so any music row left counts.
    auto left = [&] {
        int64_t rows = 0;
        for (int t = 0; t < 5; ++t) {
            const std::string table = "fileindex" + std::to_string(t);
            rows += CountRows(db(L"document"), table + " where fullpath like '%long name%'") +
                    CountRows(db(L"music"), table);
        }
        return rows;
    };
    for (int pass = 0; pass < 20 && left() > 0; ++pass) CatalogPass();
    CloseDiagLog();
    const std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("lost its changes"), std::string::npos) << text;
    EXPECT_NE(text.find("after lost changes, music: "), std::string::npos) << text;
    EXPECT_EQ(left(), 0);
    EXPECT_EQ(Rows(L"document", kept), 1);
    EXPECT_EQ(QueryInt(db(L"document"), "select priority from fileindex0 where fullpath='" + Utf8(kept) + "'"),
              keptPriority);
    NameTable* names = CFileIndex::Instance().Names(db(L"music"));
    EXPECT_TRUE(names->Find("long name", false, true, 10).empty());
}

// A removal the database does not take (another reader keeps the file from
// the commit, as a full disk would keep the journal) is tried again, paced,
// until it goes through; the log names every removal.
TEST_F(ScheduleTest, ARemovalTheDatabaseRefusesIsTriedAgain) {
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    // With a 50 ms busy time-out, a blocked commit fails quickly instead of waiting for the
    // reader.
    sqlite3_busy_timeout(db(L"document"), 50);
    std::wstring root = files_.path();
    std::wstring gone = MakeFile(L"refused.doc");
    Insert(L"document", {gone});
    DrainChanges();
    std::wstring log = data_.file(L"t.diagnose");
    InitDiagChannels(false, false, true);
    OpenDiagLogAt(log);
    ASSERT_EQ(WatchVolumes({root}), 0);
    ASSERT_TRUE(::DeleteFileW((root + L"refused.doc").c_str()));
    ::Sleep(100);
    {
        // While the reader holds its transaction, three passes must leave the row in place.
        ReadLock reader(L"document");
        for (int pass = 0; pass < 3; ++pass) CatalogPass();
        EXPECT_EQ(Rows(L"document", gone), 1) << "deleted although another reader held the file";
    }
    // Once the reader is gone, up to 20 passes are given for the paced retry to land.
    for (int pass = 0; pass < 20 && Rows(L"document", gone) != 0; ++pass) CatalogPass();
    CloseDiagLog();
    EXPECT_EQ(Rows(L"document", gone), 0);
    std::string text = ReadFileBytes(log);
    // The log line for the removal names the full path of the deleted file.
    EXPECT_NE(text.find("log=watch_monitor4|filepath=" + Utf8(root) + "refused.doc|"), std::string::npos) << text;
}

// The window thread raises a priority while the worker holds a write
// transaction: the raise comes back at once and lands with a later pass.
TEST_F(ScheduleTest, ARaiseNeverWaitsForTheWorkerAndLandsLater) {
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    std::wstring opened = MakeFile(L"opened.doc");
    Insert(L"document", {opened});
    // The test's own connection takes the write transaction that the raise would otherwise have to
    // wait for.
    ASSERT_EQ(ExecuteSql(db(L"document"), "begin immediate transaction;"), SQLITE_OK);
    std::atomic<bool> returned{false};
    // -2 marks a result that RaisePriority has not yet written.
    int result = -2;
    std::thread window([&] {
        result = RaisePriority(L"document", opened);
        returned = true;
    });
    // The worker lets go once the raise came back, or after half the busy
    // time-out a raise used to wait for.
    for (int i = 0; i < 500 && !returned; ++i) ::Sleep(10);
    // Whether the raise returned is read before the commit, so a raise that returned only after
    // the commit is not counted.
    bool returnedWhileHeld = returned;
    ASSERT_EQ(ExecuteSql(db(L"document"), "commit transaction;"), SQLITE_OK);
    window.join();
    EXPECT_TRUE(returnedWhileHeld) << "the raise waited for the worker's transaction";
    EXPECT_EQ(result, 0);

    CatalogPass();
    // 100000 + 2^32 = 4295067296, the priority that the landed raise must carry in both the table
    // and the name table.
    const int64_t raised = 100000 + (int64_t{1} << 32);
    EXPECT_EQ(QueryInt(db(L"document"), "select priority from fileindex0 where fullpath='" + Utf8(opened) + "'"),
              raised);
    NameTable* names = CFileIndex::Instance().Names(db(L"document"));
    auto hits = names->Find("opened", false, true, 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].priority, raised);
}

TEST_F(ScheduleTest, RecentShortcutsStoreFilesAndFolders) {
    std::wstring plan = MakeFile(L"plan.doc");
    std::wstring folder = files_.path() + L"Projects";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    std::wstring recent = SpecialFolderPath(CSIDL_RECENT);
    // Unique names keep the shortcuts from clashing with items already in the Recent folder.
    std::wstring toFile = recent + UniqueName(L"plan") + L".lnk", toFolder = recent + UniqueName(L"proj") + L".lnk";
    ASSERT_TRUE(CreateShortcut(toFile, files_.path() + L"plan.doc"));
    ASSERT_TRUE(CreateShortcut(toFolder, folder));
    EXPECT_EQ(RecentItemsPass(), 0);
    ::DeleteFileW(toFile.c_str());
    ::DeleteFileW(toFolder.c_str());
    // The file reached through its recent shortcut is stored with priority 200100000.
    EXPECT_EQ(QueryInt(db(L"document"), "select priority from fileindex0 where fullpath='" + Utf8(plan) + "'"),
              200100000);
    auto folders = RecentFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), LowerKeepWide(folder)), folders.end());
}

// A scan's rows go to the storing thread in parts while the files are
// classified; the tables end as one batch of the same paths in enumeration
// order would leave them, and the names in memory hold what a load of the
// tables gives, in the same order.
TEST_F(ScheduleTest, AScanStoredInPartsEndsAsOneBatchWould) {
    std::vector<std::string> outputs;
    std::deque<PendingEntry> documents, pictures;
    std::vector<int> documentFlags, pictureFlags;
    uint64_t reference = 1000;
    // 19 buffers of 5000 files make 95000 files, spread over 30 folders.
    for (int b = 0; b < 19; ++b) {
        UsnBuffer c(reference + 5000);
        if (b == 0) {
            // Folders Dir0 to Dir29 get references 100 to 129 under parent 5, and file n goes into
            // folder 100 + n % 30.
            for (int d = 0; d < 30; ++d) c.Dir(100 + d, 5, L"Dir" + std::to_wstring(d));
        }
        for (int i = 0; i < 5000; ++i, ++reference) {
            int n = b * 5000 + i;
            std::wstring folder = L"dir" + std::to_wstring(n % 30);
            // Every 19th file is a picture and every 7th is hidden, for example n = 133 is both.
            // This leaves 5000 pictures and 90000 documents.
            bool picture = n % 19 == 0;
            std::wstring name = L"File" + std::to_wstring(n) + (picture ? L".JPG" : L".doc");
            bool hidden = n % 7 == 0;
            c.File(reference, 100 + n % 30, name, hidden ? FILE_ATTRIBUTE_HIDDEN : 0);
            (picture ? pictures : documents).push_back({L"c:\\" + folder + L"\\" + LowerKeepWide(name), 0});
            (picture ? pictureFlags : documentFlags).push_back(hidden ? 1 : 0);
        }
        outputs.push_back(c.bytes());
    }
    ASSERT_GT(documents.size(), 80004u) << "the rows reach a third table";
    UseVolume(outputs);
    ASSERT_EQ(CatalogPass(), 0);
    std::set<std::string> scanned = AllRows();
    auto named = [](const wchar_t* category) {
        std::vector<std::string> rows;
        NameTable* names = CFileIndex::Instance().Names(CFileIndex::Instance().Database(category));
        // Lists the name-table hits for "file", with up to 200000 of them, as table|id|path in the
        // order that Find returns.
        for (const NameHit& hit : names->Find("file", false, true, 200000)) {
            rows.push_back(std::to_string(hit.table) + "|" + std::to_string(hit.id) + "|" + hit.path);
        }
        return rows;
    };
    std::vector<std::string> scannedNames = named(L"document");

    // All tables are emptied and the databases reopened, so the second fill starts from empty
    // tables.
    for (const wchar_t* category : kFileCategories) {
        for (int t = 0; t < 5; ++t) ExecuteSql(db(category), ("delete from fileindex" + std::to_string(t)).c_str());
    }
    CFileIndex::Instance().OpenDatabases();
    // One counter is shared by both inserts, as one batch would use it.
    int32_t counter = 0;
    ASSERT_EQ(InsertRecords(db(L"document"), documents, &documentFlags, counter), 0);
    ASSERT_EQ(InsertRecords(db(L"picture"), pictures, &pictureFlags, counter), 0);
    EXPECT_EQ(AllRows(), scanned);
    // Reopening loads the names from the tables, so the comparison that follows is against a fresh
    // load.
    CFileIndex::Instance().OpenDatabases();
    EXPECT_EQ(named(L"document"), scannedNames);
}

// One folder tree read both ways gives the same rows: the listing enters the
// user's profile, Program Files and the Windows folder like the journal, and
// leaves the decision about each file to the classifier; only the recycle
// bin is not entered.
TEST_F(ScheduleTest, ListingStoresTheRowsOfAJournalScan) {
    const wchar_t* const tree[] = {
        L"Users\\bob\\Projects\\年度计划.docx",
        L"Users\\bob\\Downloads\\setup notes.txt",
        L"Users\\bob\\AppData\\Roaming\\cache\\thumb.jpg",
        L"Users\\bob\\AppData\\Roaming\\cache\\memo.doc",
        L"Users\\bob\\AppData\\Roaming\\tool.exe",
        L"Users\\alice\\Music\\song.mp3",
        L"Users\\alice\\Desktop\\{holiday}.jpg",
        L"Work\\budget.xlsx",
        L"Work\\main.cpp",
        L"Work\\start.lnk",
        L"Program Files\\App\\manual.pdf",
        L"Program Files\\App\\app.exe",
        L"Program Files\\App\\logo.png",
        L"Windows\\notes.doc",
        L"Windows\\System32\\calc.exe",
        L"Windows\\regedit.exe",
        L"$Recycle.Bin\\S-1-5-21\\$RAB12.doc",
    };
    for (const wchar_t* file : tree) MakeFile(file);
    // The hidden budget.xlsx must still be stored in both runs.
    ASSERT_TRUE(::SetFileAttributesW(files_.file(L"Work\\budget.xlsx").c_str(), FILE_ATTRIBUTE_HIDDEN));
    CFileIndex::Instance().SetListsForTesting(
        {L"c:\\$recycle.bin"}, {L"c:\\windows\\", L"c:\\program files\\", L"c:\\users\\bob\\appdata\\roaming\\"},
        {L"c:\\windows\\", L"c:\\users\\bob\\appdata\\roaming\\"});

    UsnBuffer journal;
    uint64_t next = 100;
    // Builds the journal view of the whole tree, with references starting at 100 under parent 5.
    JournalOf(files_.path(), 5, next, journal);
    UseVolume(journal);
    ASSERT_EQ(CatalogPass(), 0);
    std::set<std::string> journalRows = AllRows();

    for (const wchar_t* category : kFileCategories) {
        for (int t = 0; t < 5; ++t) ExecuteSql(db(category), ("delete from fileindex" + std::to_string(t)).c_str());
    }
    CFileIndex::Instance().OpenDatabases();
    ASSERT_TRUE(AllRows().empty());
    // The timestamp and the schedule are reset, so the next pass scans again.
    WriteSettingInt(L"last_scan_timestamp", 0);
    ResetScheduleForTesting();
    device_ = FakeVolumeDevice{};
    // The fake C: refuses to open, and the reader is given the test folder as its listing root, so
    // the second scan lists the folder instead of reading a journal.
    device_.drives[L'C'].openError = ERROR_ACCESS_DENIED;
    reader_ = std::make_unique<CVolumeReader>(device_);
    reader_->SetListRootForTesting(2, files_.path());
    UseListingExclusions(*reader_, CFileIndex::Instance().globalList());
    std::vector<std::wstring> others;
    reader_->OpenVolumes(others);
    SetVolumeReaderForTesting(reader_.get());
    ASSERT_EQ(CatalogPass(), 0);
    std::set<std::string> listingRows = AllRows();

    // Both runs must give identical rows, including ids and flags. Besides the recycle bin file,
    // thumb.jpg and memo.doc under roaming, notes.doc and regedit.exe under Windows, logo.png and
    // start.lnk have no row in either run.
    EXPECT_EQ(listingRows, journalRows);
    std::set<std::string> paths;
    for (const auto& row : listingRows) {
        size_t at = 0;
        // Skipping four '|' separators lands on the fullpath field. For
        // "document|0|7|a.doc|c:\\a.doc|...", at ends at the 'c' of the path.
        for (int field = 0; field < 4; ++field) at = row.find('|', at) + 1;
        paths.insert(row.substr(0, row.find('|')) + " " + row.substr(at, row.find('|', at) - at));
    }
    EXPECT_EQ(paths, (std::set<std::string>{
                         Utf8(L"document c:\\users\\bob\\projects\\年度计划.docx"),
                         "document c:\\users\\bob\\downloads\\setup notes.txt",
                         "software c:\\users\\bob\\appdata\\roaming\\tool.exe",
                         "music c:\\users\\alice\\music\\song.mp3",
                         "picture c:\\users\\alice\\desktop\\{holiday}.jpg",
                         "document c:\\work\\budget.xlsx",
                         "other c:\\work\\main.cpp",
                         "document c:\\program files\\app\\manual.pdf",
                         "software c:\\program files\\app\\app.exe",
                         "software c:\\windows\\system32\\calc.exe",
                     }));
}

// A commit that fails keeps its entries for a later pass, and the scan is
// not counted as done before every category has committed; however often a
// category fails, its entries wait, tried again after a growing pause.
TEST_F(ScheduleTest, AFailedCommitKeepsItsEntriesForTheNextPass) {
    // A 50 ms busy time-out makes the document commit give up quickly while the reader holds the
    // file.
    sqlite3_busy_timeout(db(L"document"), 50);
    UsnBuffer c;
    c.Dir(10, 5, L"docs").File(11, 10, L"plan.doc").File(12, 10, L"main.cpp");
    UseVolume(c);
    {
        ReadLock reader(L"document");
        // Under the reader's lock the pass still returns 0: other commits, and the document commit
        // fails.
        ASSERT_EQ(CatalogPass(), 0);
    }
    EXPECT_EQ(Rows(L"document", L"c:\\docs\\plan.doc"), 0);
    EXPECT_EQ(Rows(L"other", L"c:\\docs\\main.cpp"), 1);
    // The timestamp stays 0 until every category has committed.
    EXPECT_EQ(ReadSettingInt(L"last_scan_timestamp", 0), 0) << "written before the documents were stored";
    NameTable* names = CFileIndex::Instance().Names(db(L"document"));
    EXPECT_EQ(names->rows(), 0u) << "the rows of a failed commit are not in memory";

    // After the reader is released, up to 20 passes are given for the kept entries to land.
    for (int pass = 0; pass < 20 && Rows(L"document", L"c:\\docs\\plan.doc") == 0; ++pass)
        ASSERT_EQ(CatalogPass(), 0);
    EXPECT_EQ(Rows(L"document", L"c:\\docs\\plan.doc"), 1);
    EXPECT_EQ(names->rows(), 1u);
    EXPECT_GT(ReadSettingInt(L"last_scan_timestamp", 0), 0);

    std::wstring log = data_.file(L"t.diagnose");
    OpenDiagLogAt(log);
    // late.doc is queued before the reader takes the file again, so its entry waits through the 9
    // s of passes.
    NewPaths().push_back(L"C:\\docs\\late.doc");
    {
        ReadLock reader(L"document");
        // Passes run back to back for 9 s, so paced retries show as a few log lines instead of one
        // per pass.
        DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < 9000) ASSERT_EQ(CatalogPass(), 0);
    }
    for (int pass = 0; pass < 20 && Rows(L"document", L"c:\\docs\\late.doc") == 0; ++pass)
        ASSERT_EQ(CatalogPass(), 0);
    CloseDiagLog();
    EXPECT_EQ(Rows(L"document", L"c:\\docs\\late.doc"), 1);
    std::string text = ReadFileBytes(log);
    // Tries after 2 s and 4 s more: three in the 9 s the reader held on,
    // not one per pass.
    size_t tries = 0;
    // Each match is counted, and the search goes on one character past its start.
    for (size_t at = 0; (at = text.find("log=catalog|document not stored, kept", at)) != std::string::npos; ++at)
        ++tries;
    EXPECT_EQ(tries, 3u) << text;
    EXPECT_NE(text.find("log=catalog|document not stored, kept, next try in 2 s, entries=1|"), std::string::npos)
        << text;
}

// A pass that throws (a scan out of memory) leaves the databases and the
// names open: the window's searches go on answering while it fails, and the
// next pass stores what arrived after it.
TEST_F(ScheduleTest, AThrowingPassLeavesTheIndexServing) {
    std::wstring before = MakeFile(L"before.doc");
    Insert(L"document", {before});
    // The fake device throws on enumeration, so the pass fails partway through its scan.
    device_.drives[L'C'].throwOnEnum = true;
    UsnBuffer c;
    c.File(11, 5, L"never.doc");
    UseVolume(c);
    std::atomic<bool> done{false};
    int answered = 0, missed = 0;
    // The window thread searches without pause during both passes; any answer other than exactly
    // before.doc counts as missed.
    std::thread window([&] {
        while (!done) {
            std::vector<std::wstring> paths;
            SearchCategory(L"before", L"document", paths);
            if (paths == std::vector<std::wstring>{before}) {
                ++answered;
            } else {
                ++missed;
            }
        }
    });
    // The throwing pass returns -1 and leaves the progress at -1.
    EXPECT_EQ(CatalogPass(), -1);
    EXPECT_EQ(ScanProgress(), -1.0);
    std::wstring after = MakeFile(L"after.doc");
    // The queued path is stored by the next pass without a scan.
    NewPaths().push_back(after);
    EXPECT_EQ(CatalogPass(), 0);
    done = true;
    window.join();

    EXPECT_GT(answered, 0);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(Rows(L"document", after), 1);
    std::vector<std::wstring> found;
    SearchCategory(L"after", L"document", found);
    EXPECT_EQ(found, std::vector<std::wstring>{after});
    // No scan finished, so the timestamp is still 0.
    EXPECT_EQ(ReadSettingInt(L"last_scan_timestamp", 0), 0);
}

// The search box watches the progress only while a scan runs: the pass that
// begins one tells the window that asked, and no other.
TEST_F(ScheduleTest, AScanStartIsPostedToItsWatcherOnly) {
    constexpr UINT kStarted = WM_APP + 7;
    // Message-only windows are created, so posted messages can be read back without showing
    // anything.
    HWND watcher = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    HWND other = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(watcher && other);
    // Removes every queued kStarted message for the window and reports whether there was at least
    // one.
    auto told = [&](HWND window) {
        MSG msg;
        bool any = false;
        while (::PeekMessageW(&msg, window, kStarted, kStarted, PM_REMOVE)) any = true;
        return any;
    };
    NotifyScanStart(watcher, kStarted);
    UsnBuffer c;
    c.File(11, 5, L"a.doc");
    UseVolume(c);
    ASSERT_EQ(CatalogPass(), 0);
    EXPECT_TRUE(told(watcher)) << "the first start's scan";
    ASSERT_EQ(CatalogPass(), 0);
    // The second pass does not scan, so no start is posted.
    EXPECT_FALSE(told(watcher)) << "a pass without a scan";

    // Interval 0 and a reset schedule force a scan, while StopScanNotices is given the window that
    // never asked.
    WriteSettingInt(L"scan_interval", 0);
    ResetScheduleForTesting();
    StopScanNotices(other);
    device_.drives[L'C'].served = 0;
    ASSERT_EQ(CatalogPass(), 0);
    EXPECT_TRUE(told(watcher)) << "another window's leaving took the notices away";
    EXPECT_FALSE(told(other));

    // Once the watcher itself stops, a scanning pass posts it nothing.
    StopScanNotices(watcher);
    device_.drives[L'C'].served = 0;
    ASSERT_EQ(CatalogPass(), 0);
    EXPECT_FALSE(told(watcher));
    ::DestroyWindow(watcher);
    ::DestroyWindow(other);
}
