/*
 * Runs the catalog and recent-item passes end to end against a fake C: volume and the live file
 * system, then checks the category databases, the settings, the diagnostic log and the progress
 * value. ScheduleTest builds a CVolumeReader over a FakeVolumeDevice whose drive C: serves
 * prepared journal buffers, and installs it as the process-wide reader. Each test then runs
 * CatalogPass or RecentItemsPass one or more times. SetUp gives every test the same empty lists,
 * schedule and NewPaths, and TearDown detaches the reader before the fixture goes away.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/change_monitor.h"
#include "fileindex/index_schedule.h"
#include "fileindex/recent_items.h"
#include "fileindex/volume_reader.h"
#include "infra/diag_log.h"
#include "shell/settings.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/fileindex/index_fixture.h"
#include "tests/fileindex_live/fake_volume_device.h"

namespace {

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// Counts the rows stored for one path across the five tables fileindex0 to fileindex4 of a
// category's database, so a test need not know which table the path went to.
int64_t Rows(const wchar_t* category, const std::wstring& path) {
    std::string tail;
    int64_t total = 0;
    for (int t = 0; t < 5; ++t) {
        total += CountRows(CFileIndex::Instance().Database(category),
                           "fileindex" + std::to_string(t) + " where fullpath='" + Utf8(path) + "'");
    }
    return total;
}

// The process-wide reader answers from a fake C: for one test.
class ScheduleTest : public IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        CFileIndex::Instance().SetListsForTesting({}, {}, {});
        ResetScheduleForTesting();
        NewPaths().clear();
    }
    void TearDown() override {
        // The reader is uninstalled before reader_ is destroyed with the fixture, so the
        // process-wide pointer never outlives it; diagnostic channels a test turned on are
        // switched off again.
        SetVolumeReaderForTesting(nullptr);
        InitDiagChannels(false, false, false);
        IndexFixture::TearDown();
    }
    void UseVolume(UsnBuffer& c) { UseVolume(std::vector<std::string>{c.bytes()}); }
    // Gives drive C: of the fake the prepared buffers, opens the volumes through a new reader and
    // installs that reader for the passes; the list of other volumes OpenVolumes fills is ignored.
    void UseVolume(std::vector<std::string> outputs) {
        device_.drives[L'C'].outputs = std::move(outputs);
        reader_ = std::make_unique<CVolumeReader>(device_);
        std::vector<std::wstring> others;
        reader_->OpenVolumes(others);
        SetVolumeReaderForTesting(reader_.get());
    }
    // Counts the FSCTL_ENUM_USN_DATA requests that have reached the fake C: so far; tests compare
    // it around a pass to tell whether that pass scanned.
    size_t EnumCalls() const {
        auto codes = device_.CodesOf(L'C');
        return std::count(codes.begin(), codes.end(), static_cast<DWORD>(FSCTL_ENUM_USN_DATA));
    }

    FakeVolumeDevice device_;
    std::unique_ptr<CVolumeReader> reader_;
};

}  // namespace

TEST_F(ScheduleTest, FirstStartScansOnceAndReportsTimings) {
    UsnBuffer c;
    // Docs (10) and src (20) hang below root record 5; notes.txt is the only hidden file, and the
    // five files in all are what the log's "scan files=5" counts.
    c.Dir(10, 5, L"Docs").File(11, 10, L"Plan.DOC").File(12, 10, L"notes.txt", FILE_ATTRIBUTE_HIDDEN);
    c.Dir(20, 5, L"src").File(21, 20, L"main.cpp").File(22, 20, L"setup.lnk").File(23, 20, L"tool.exe");
    UseVolume(c);
    std::wstring log = data_.file(L"t.diagnose");
    InitDiagChannels(true, false, false);
    OpenDiagLogAt(log);
    ASSERT_EQ(CatalogPass(), 0);
    CloseDiagLog();

    EXPECT_EQ(Rows(L"document", L"c:\\docs\\plan.doc"), 1);
    EXPECT_EQ(QueryInt(db(L"document"), "select filehide from fileindex0 where fullpath='c:\\docs\\notes.txt'"), 1);
    EXPECT_EQ(Rows(L"other", L"c:\\src\\main.cpp"), 1);
    EXPECT_EQ(Rows(L"software", L"c:\\src\\tool.exe"), 1);
    EXPECT_GT(ReadSettingInt(L"last_scan_timestamp", 0), 0);
    EXPECT_EQ(ScanProgress(), -1.0);

    std::string text = ReadFileBytes(log);
    size_t at = text.find("log=&IndexFileName=");
    ASSERT_NE(at, std::string::npos) << text;
    std::string timings = text.substr(at + 4, text.find("|timestamp=", at) - at - 4);
    std::vector<std::string> groups;
    // The timings start at the first "&IndexFileName=", four bytes past the match of "log=". Each
    // such marker is 15 bytes, and the group name runs to the next '&':
    // "&IndexFileName=document&IndexTime=..." gives "document".
    for (size_t p = 0; (p = timings.find("&IndexFileName=", p)) != std::string::npos; ++p) {
        groups.push_back(timings.substr(p + 15, timings.find('&', p + 15) - p - 15));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"software", "document", "other", "counts_time"})) << timings;
    EXPECT_NE(timings.find("&IndexFileName=document&IndexTime="), std::string::npos);
    EXPECT_NE(timings.find("&Indexscount=2&IndexFileName=other"), std::string::npos) << timings;
    EXPECT_NE(text.find("type=catalogfile|begin catalog file,scan files=5|"), std::string::npos);
    EXPECT_NE(text.find("type=scandisk|begin scan disk|"), std::string::npos);

    size_t calls = EnumCalls();
    // With last_scan_timestamp just written, the second pass must send no further enumeration
    // request.
    ASSERT_EQ(CatalogPass(), 0);
    EXPECT_EQ(EnumCalls(), calls) << "the second pass does not scan";
}

TEST_F(ScheduleTest, IntervalZeroScansEveryPass) {
    // A fresh timestamp alone would skip the scan, as the first test shows; an interval of zero
    // must make both passes scan anyway.
    WriteSettingInt(L"scan_interval", 0);
    WriteSettingInt(L"last_scan_timestamp", static_cast<int>(_time64(nullptr)));
    UsnBuffer c;
    c.File(11, 5, L"a.doc");
    UseVolume(c);
    CatalogPass();
    size_t first = EnumCalls();
    // served is set back to 0 between passes; the second pass must then send exactly as many
    // enumeration requests as the first.
    device_.drives[L'C'].served = 0;
    CatalogPass();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(EnumCalls(), 2 * first);
}

TEST_F(ScheduleTest, ProgressStaysBetweenZeroAndOneWhileScanning) {
    std::vector<std::string> outputs;
    // Four buffers of 5,000 files each, file0 to file19999 with references 100 to 20,099, all in
    // docs, so the scan lasts long enough for the sampler to catch it under way.
    for (int b = 0; b < 4; ++b) {
        UsnBuffer c(100 + 5000 * (b + 1));
        if (b == 0) c.Dir(10, 5, L"docs");
        for (int i = 5000 * b; i < 5000 * (b + 1); ++i) c.File(100 + i, 10, L"file" + std::to_wstring(i) + L".doc");
        outputs.push_back(c.bytes());
    }
    UseVolume(outputs);
    std::atomic<bool> done{false};
    std::vector<double> samples;
    // Polls ScanProgress about every millisecond from a second thread while the pass runs on this
    // one; samples is read here only after join.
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
        // -1.0 means no scan is running; any other sample must lie from 0 to 1, and at least one
        // must fall inside the scan.
        EXPECT_TRUE(s == -1.0 || (s >= 0.0 && s <= 1.0)) << s;
        if (s >= 0.0) ++inside;
    }
    EXPECT_GT(inside, 0u);
    EXPECT_EQ(ScanProgress(), -1.0);
    EXPECT_EQ(Rows(L"document", L"c:\\docs\\file19999.doc"), 1);
}

TEST_F(ScheduleTest, ChangesOnDiskReachTheDatabasesInTheNextPasses) {
    // A fresh timestamp keeps the passes from rescanning, so rows can change only through the
    // watched changes.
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
    std::wstring report = LowerKeepWide(root + L"新建\\report.txt"), y = LowerKeepWide(root + L"y.doc");
    auto settled = [&] {
        return Rows(L"document", report) == 1 && Rows(L"document", y) == 1 && Rows(L"document", x) == 0 &&
               Rows(L"document", gone) == 0 &&
               QueryInt(db(L"document"), "select filehide from fileindex0 where fullpath='" + Utf8(plain) + "'") == 1;
    };
    // Passes repeat until every expectation holds or 30 have run; the separate checks below then
    // show which one failed.
    for (int pass = 0; pass < 30 && !settled(); ++pass) CatalogPass();
    EXPECT_EQ(Rows(L"document", report), 1);
    EXPECT_EQ(Rows(L"document", y), 1);
    EXPECT_EQ(Rows(L"document", x), 0);
    EXPECT_EQ(Rows(L"document", gone), 0);
    EXPECT_EQ(QueryInt(db(L"document"), "select filehide from fileindex0 where fullpath='" + Utf8(plain) + "'"), 1);
}

TEST_F(ScheduleTest, RecentShortcutsStoreFilesAndFolders) {
    std::wstring plan = MakeFile(L"plan.doc");
    std::wstring folder = files_.path() + L"Projects";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    std::wstring recent = SpecialFolderPath(CSIDL_RECENT);
    std::wstring toFile = recent + UniqueName(L"plan") + L".lnk", toFolder = recent + UniqueName(L"proj") + L".lnk";
    ASSERT_TRUE(CreateShortcut(toFile, files_.path() + L"plan.doc"));
    ASSERT_TRUE(CreateShortcut(toFolder, folder));
    // The shortcuts are removed right after the pass, which has already read them, so they do not
    // stay in the user's Recent folder.
    EXPECT_EQ(RecentItemsPass(), 0);
    ::DeleteFileW(toFile.c_str());
    ::DeleteFileW(toFolder.c_str());
    EXPECT_EQ(QueryInt(db(L"document"), "select priority from fileindex0 where fullpath='" + Utf8(plan) + "'"),
              200100000);
    auto folders = RecentFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), LowerKeepWide(folder)), folders.end());
}
