/*
 * Tests for applying the "exclude_folders" setting to the index. Each test stores a fixed tree of
 * files, changes the setting and runs FollowExcludedFolders, then compares the database rows and
 * the in-memory name rows with the paths expected. Folders taken back out of the list reach the
 * directory walker's queue, and Walk drains that queue with WalkStep before ClassifyAndStore
 * stores what it found. Scans are checked through a fake volume device, once by reading a journal
 * built from the real folder tree and once by listing folders. SetUp and TearDown reset the shared
 * singletons so that no test sees state left by another.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/directory_walker.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/disk/volume_reader.h"
#include "fileindex/schedule/exclusion_pass.h"
#include "fileindex/schedule/index_preparation.h"
#include "fileindex/schedule/index_schedule.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/sql_statement.h"
#include "shell/settings.h"
#include "tests/fileindex/disk/fake_volume_device.h"
#include "tests/fileindex/index_fixture.h"

namespace {

// The full paths of every row of the six databases, and those the names in
// memory hold, which must be the same.
std::set<std::string> StoredPaths() {
    // Collecting into a set makes the comparison ignore order and the table a row sits in.
    std::set<std::string> paths;
    for (const wchar_t* category : kFileCategories) {
        sqlite3* db = CFileIndex::Instance().Database(category);
        for (int t = 0; t < 5; ++t) {
            sqlite3_stmt* stmt = nullptr;
            std::string sql = "select fullpath from fileindex" + std::to_string(t);
            // A table that does not prepare is skipped, so only tables that answer are counted.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                paths.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
    }
    return paths;
}

// A category whose database has no name table adds nothing to the count.
size_t NameRows() {
    size_t rows = 0;
    for (const wchar_t* category : kFileCategories) {
        CFileIndex& index = CFileIndex::Instance();
        if (NameTable* names = index.Names(index.Database(category))) rows += names->rows();
    }
    return rows;
}

// The journal's view of a folder tree as drive C:, every folder entered.
void JournalOf(const std::wstring& folder, uint64_t parent, uint64_t& next, UsnBuffer& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        // Skipping these keeps the recursion from walking back into the same folder or its parent.
        if (name == L"." || name == L"..") continue;
        uint64_t reference = next++;
        out.Add(reference, parent, data.dwFileAttributes, name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) JournalOf(folder + name + L"\\", reference, next, out);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

class ExclusionPassTest : public IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        // These resets clear process-wide state before the files are made. paths_ then holds the
        // kTree paths in order, so paths_[0] is Proj\.git\notes.txt.
        CFileIndex::Instance().SetListsForTesting({}, {}, {});
        ResetScheduleForTesting();
        ResetExcludedFoldersForTesting();
        NewPaths().clear();
        DirectoryWalker().queue().clear();
        for (const wchar_t* file : kTree) paths_.push_back(MakeFile(file));
    }
    void TearDown() override {
        SetVolumeReaderForTesting(nullptr);
        ResetExcludedFoldersForTesting();
        DirectoryWalker().queue().clear();
        IndexFixture::TearDown();
    }
    // Paths go through LowerKeepWide and are converted to UTF-8 so they compare equal to the
    // fullpath column.
    std::string Stored(const wchar_t* relative) const { return WideToUtf8(LowerKeepWide(files_.path() + relative)); }
    std::set<std::string> StoredOf(std::initializer_list<const wchar_t*> relatives) const {
        std::set<std::string> paths;
        for (const wchar_t* relative : relatives) paths.insert(Stored(relative));
        return paths;
    }
    // Lists what the walker was given and stores what it found.
    void Walk() {
        // The 100-step cap keeps a queue that never empties from hanging the test.
        for (int steps = 0; steps < 100 && !DirectoryWalker().queue().empty(); ++steps) WalkStep(NewPaths());
        ASSERT_EQ(0, ClassifyAndStore());
    }

    // Two .git folders at different depths test a bare name entry, and Archive tests an entry
    // given as a full path.
    static constexpr const wchar_t* kTree[] = {
        L"Proj\\.git\\notes.txt", L"Proj\\src\\.git\\hooks\\x.doc", L"Proj\\readme.txt",
        L"Archive\\old\\plan.doc", L"Archive\\a.txt",            L"Keep\\b.txt",
    };
    std::vector<std::wstring> paths_;
};

}  // namespace

// Rows leave the databases and the names together; from then on a new file
// there is not stored; an entry taken out lists its own folders again, and
// only those.
TEST_F(ExclusionPassTest, LeftOutFoldersLeaveTheIndexAndComeBackAlone) {
    Insert(L"document", paths_);
    ASSERT_EQ(6u, StoredPaths().size());
    // With the list empty, the pass removes nothing.
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    ASSERT_EQ(6u, StoredPaths().size());

    // The spaces around .git and the upper-case ARCHIVE must still match, because four of the six
    // rows are expected to go.
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L" .git | " + files_.path() + L"ARCHIVE"));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    EXPECT_EQ(StoredOf({L"Proj\\readme.txt", L"Keep\\b.txt"}), StoredPaths());
    EXPECT_EQ(2u, NameRows());
    EXPECT_TRUE(DirectoryWalker().queue().empty());

    // New files under both excluded folders are offered, and Archive is even queued, yet only
    // Keep\new.txt may be stored.
    NewPaths().push_back(MakeFile(L"Proj\\.git\\new.txt"));
    NewPaths().push_back(MakeFile(L"Archive\\new.txt"));
    NewPaths().push_back(MakeFile(L"Keep\\new.txt"));
    DirectoryWalker().queue().push_back(files_.path() + L"Archive\\");
    Walk();
    EXPECT_EQ(StoredOf({L"Proj\\readme.txt", L"Keep\\b.txt", L"Keep\\new.txt"}), StoredPaths());

    // Dropping .git from the list queues exactly its two folders for listing, and nothing under
    // Archive or Keep.
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", files_.path() + L"Archive"));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    std::vector<std::wstring> queued(DirectoryWalker().queue().begin(), DirectoryWalker().queue().end());
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ((std::vector<std::wstring>{LowerKeepWide(files_.path() + L"Proj\\.git\\"),
                                         LowerKeepWide(files_.path() + L"Proj\\src\\.git\\")}),
              queued);
    Walk();
    EXPECT_EQ(StoredOf({L"Proj\\readme.txt", L"Keep\\b.txt", L"Keep\\new.txt", L"Proj\\.git\\notes.txt",
                        L"Proj\\.git\\new.txt", L"Proj\\src\\.git\\hooks\\x.doc"}),
              StoredPaths());
    // Six rows: the two kept, Keep\new.txt, and the three files found under the two .git folders.
    EXPECT_EQ(6u, NameRows());

    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L""));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    Walk();
    // Nine rows: the six original files plus the three new ones.
    EXPECT_EQ(9u, StoredPaths().size());
    EXPECT_EQ(9u, NameRows());
}

// A database that cannot take the removal now keeps its rows until a later
// pass, when the rows go after all.
TEST_F(ExclusionPassTest, ARemovalTheDatabaseRefusesIsTriedAgain) {
    Insert(L"document", paths_);
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L".git"));
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(WideToUtf8(CategoryDatabasePath(L"document")).c_str(), &other,
                                         SQLITE_OPEN_READWRITE, nullptr));
    // The second connection holds the write lock. A busy timeout of zero makes the removal fail at
    // once instead of waiting for the lock.
    ASSERT_EQ(SQLITE_OK, ExecuteSql(other, "begin immediate;"));
    sqlite3_busy_timeout(db(L"document"), 0);
    EXPECT_EQ(-1, FollowExcludedFolders(DirectoryWalker().queue()));
    EXPECT_EQ(6u, StoredPaths().size());
    // The folder already counts as excluded even though its rows could not be removed yet.
    EXPECT_TRUE(IsExcludedFolder(LowerKeepWide(files_.path() + L"Proj\\.git\\")));
    ExecuteSql(other, "commit;");
    sqlite3_close(other);
    // Once the lock is released, the retry removes the two .git rows, leaving four.
    EXPECT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    EXPECT_EQ(4u, StoredPaths().size());
    EXPECT_EQ(4u, NameRows());
}

// A scan through the journal and a scan by listing folders both leave out
// the folders of the list, and note where they met them.
TEST_F(ExclusionPassTest, ScansSkipLeftOutFolders) {
    // C:\Archive matches because the journal presents the scratch tree as drive C.
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L".git|C:\\Archive"));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    const std::set<std::string> kept = {"c:\\proj\\readme.txt", "c:\\keep\\b.txt"};

    FakeVolumeDevice device;
    UsnBuffer journal;
    uint64_t next = 100;
    JournalOf(files_.path(), 5, next, journal);
    // Reading drive C's journal returns the buffer built from the tree.
    device.drives[L'C'].outputs = {journal.bytes()};
    auto reader = std::make_unique<CVolumeReader>(device);
    std::vector<std::wstring> others;
    reader->OpenVolumes(others);
    SetVolumeReaderForTesting(reader.get());
    ASSERT_EQ(0, CatalogPass());
    EXPECT_EQ(kept, StoredPaths());
    // The folders reported for each entry are lower-cased and end with a backslash.
    EXPECT_EQ((std::vector<std::wstring>{L"c:\\proj\\.git\\", L"c:\\proj\\src\\.git\\"}), TakeFoldersMetBy(L".git"));
    EXPECT_EQ((std::vector<std::wstring>{L"c:\\archive\\"}), TakeFoldersMetBy(L"c:\\archive\\"));

    // Emptying every table lets the listing scan show what it stores on its own.
    for (const wchar_t* category : kFileCategories) {
        for (int t = 0; t < 5; ++t) ExecuteSql(db(category), ("delete from fileindex" + std::to_string(t)).c_str());
    }
    // A listing reads the volume's own folders, here the scratch folder's.
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L".git|" + files_.path() + L"Archive"));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    // Resetting the timestamp and the schedule keeps the first pass from affecting the second
    // CatalogPass.
    WriteSettingInt(L"last_scan_timestamp", 0);
    ResetScheduleForTesting();
    FakeVolumeDevice listed;
    // Refusing to open the volume means drive C is read by listing from the scratch root set
    // below.
    listed.drives[L'C'].openError = ERROR_ACCESS_DENIED;
    reader = std::make_unique<CVolumeReader>(listed);
    reader->SetListRootForTesting(2, files_.path());
    UseListingExclusions(*reader, {});
    reader->OpenVolumes(others);
    SetVolumeReaderForTesting(reader.get());
    ASSERT_EQ(0, CatalogPass());
    EXPECT_EQ(kept, StoredPaths());
    const std::wstring root = LowerKeepWide(files_.path());
    EXPECT_EQ((std::vector<std::wstring>{root + L"archive\\"}), TakeFoldersMetBy(root + L"archive\\"));
    EXPECT_EQ((std::vector<std::wstring>{root + L"proj\\.git\\", root + L"proj\\src\\.git\\"}),
              TakeFoldersMetBy(L".git"));
}

// The list applied is kept across runs: a start with the same list reads no
// table (a row put back meanwhile stays), one with a list changed while the
// program was not running applies the change alone.
TEST_F(ExclusionPassTest, AStartAppliesOnlyWhatChangedSinceTheLastRun) {
    Insert(L"document", paths_);
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L".git"));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    ASSERT_EQ(4u, StoredPaths().size());

    // The reset stands in for a restart. The list is unchanged, so no table is read and the
    // re-inserted .git row stays, making five.
    ResetExcludedFoldersForTesting();
    Insert(L"document", {paths_[0]});
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    EXPECT_EQ(5u, StoredPaths().size());
    EXPECT_TRUE(IsExcludedFolder(LowerKeepWide(files_.path() + L"Proj\\.git\\")));

    ResetExcludedFoldersForTesting();
    // Only Archive is new, so its two rows go and the re-inserted notes.txt stays, leaving three.
    ASSERT_EQ(0, WriteSettingString(L"exclude_folders", L".git|" + files_.path() + L"Archive"));
    ASSERT_EQ(0, FollowExcludedFolders(DirectoryWalker().queue()));
    EXPECT_EQ(StoredOf({L"Proj\\.git\\notes.txt", L"Proj\\readme.txt", L"Keep\\b.txt"}), StoredPaths());
    EXPECT_EQ(3u, NameRows());
}
