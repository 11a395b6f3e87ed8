/*
 * Tests for CDirectoryWalker, which walks folders breadth first and lists one folder per WalkStep
 * call. Files it finds are appended to the caller's queue, and subfolders go to the back of its
 * own queue. The queue is saved to a snapshot file as code page 936 lines ending in CRLF and is
 * read back when the walker is next used. A save replaces the file whole, and an empty queue
 * deletes it. When the queue is empty, the other volume roots are listed in turn, and excluded
 * folders are passed over. The queue starts from special folders and from the targets of shortcuts
 * in Recent.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/directory_walker.h"
#include "shell/settings.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

using Queue = std::deque<std::wstring>;

// Compares a queue without regard to order, because the tests don't fix the order in which sibling
// folders are listed.
std::set<std::wstring> AsSet(const Queue& q) { return {q.begin(), q.end()}; }

// A shortcut in the user's real Recent folder, removed afterwards.
class RecentShortcut {
public:
    // A unique name in the real Recent folder keeps each shortcut apart from the user's own.
    // Whether CreateShortcut worked is kept in ok_, so the test can assert on it.
    explicit RecentShortcut(const std::wstring& target)
        : path_(SpecialFolderPath(CSIDL_RECENT) + UniqueName(L"live") + L".lnk") {
        ok_ = CreateShortcut(path_, target);
    }
    // Runs on scope exit, so the shortcut is deleted even when an assertion ends the test early.
    ~RecentShortcut() { ::DeleteFileW(path_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::wstring path_;
    bool ok_ = false;
};

}  // namespace

TEST(DirectoryWalker, SnapshotHoldsTheQueueInCodePage936) {
    ScratchDataFolder data;
    std::wstring snapshot = data.file(L"snappath.dat");
    CDirectoryWalker walker;
    walker.SetSnapshotPath(snapshot);
    // Queued folders end in a backslash. The first one holds characters that must be converted to
    // code page 936 on save.
    walker.queue() = {L"C:\\资料\\", L"D:\\a\\", L"D:\\b\\"};
    walker.SaveWalkQueue();
    // Each entry becomes one line ended by CRLF, and the non-ASCII folder name is written as its
    // code page 936 bytes.
    EXPECT_EQ(ReadFileBytes(snapshot), "C:\\\xD7\xCA\xC1\xCF\\\r\nD:\\a\\\r\nD:\\b\\\r\n");
    walker.queue() = {L"E:\\照片\\"};
    // Saving a shorter queue must leave only its own lines, with nothing left over from the
    // three-line file.
    walker.SaveWalkQueue();
    EXPECT_EQ(ReadFileBytes(snapshot), "E:\\\xD5\xD5\xC6\xAC\\\r\n") << "one line after a shorter queue";

    CDirectoryWalker next;
    next.SetSnapshotPath(snapshot);
    // The seeded entry stays first after the load, which shows that LoadWalkQueue appends the
    // saved lines rather than replacing the queue.
    next.queue() = {L"seeded\\"};
    next.LoadWalkQueue();
    EXPECT_EQ(next.queue(), (Queue{L"seeded\\", L"E:\\照片\\"}));

    next.queue().clear();
    next.SaveWalkQueue();
    EXPECT_EQ(::GetFileAttributesW(snapshot.c_str()), INVALID_FILE_ATTRIBUTES) << "an empty queue deletes the file";
}

// The snapshot is replaced whole: the old file (seen through a second name)
// is never rewritten, so a crash mid-save cannot leave half a queue.
TEST(DirectoryWalker, SnapshotIsReplacedNotRewritten) {
    ScratchDataFolder data;
    std::wstring snapshot = data.file(L"snappath.dat");
    std::wstring older = data.file(L"older.dat");
    ASSERT_TRUE(WriteFileBytes(snapshot, "C:\\old\\\r\n"));
    // The hard link shares the old file's data. If the save wrote into that file in place,
    // older.dat would show the new line.
    ASSERT_TRUE(::CreateHardLinkW(older.c_str(), snapshot.c_str(), nullptr));
    CDirectoryWalker walker;
    walker.SetSnapshotPath(snapshot);
    walker.queue() = {L"D:\\new\\"};
    walker.SaveWalkQueue();
    EXPECT_EQ(ReadFileBytes(snapshot), "D:\\new\\\r\n");
    EXPECT_EQ(ReadFileBytes(older), "C:\\old\\\r\n");
    // The save leaves no temporary .part file beside the snapshot.
    EXPECT_EQ(::GetFileAttributesW((snapshot + L".part").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(DirectoryWalker, SnapshotLoadSkipsPartialLinesAndLargeFiles) {
    ScratchDataFolder data;
    std::wstring snapshot = data.file(L"snappath.dat");
    // The size cases meet at 2^18: 262141 characters plus CRLF make 262143 bytes and are loaded,
    // while one more byte makes 262144 and the whole file is skipped.
    struct Case {
        const char* what;
        std::string bytes;
        Queue expected;
    } cases[] = {
        {"last line without an end", "a\\\r\nb\\\r\nc\\", {L"a\\", L"b\\"}},
        {"bare line feeds are no line ends", "a\\\nb\\\r\n", {L"a\\\nb\\"}},
        {"262143 bytes are read", std::string(262141, 'x') + "\r\n", {std::wstring(262141, L'x')}},
        {"262144 bytes are ignored", std::string(262142, 'x') + "\r\n", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(snapshot, c.bytes));
        CDirectoryWalker walker;
        walker.SetSnapshotPath(snapshot);
        walker.LoadWalkQueue();
        EXPECT_EQ(walker.queue(), c.expected) << c.what;
    }
    ::DeleteFileW(snapshot.c_str());
    // Loading from a missing snapshot queues nothing and creates the file.
    CDirectoryWalker walker;
    walker.SetSnapshotPath(snapshot);
    walker.LoadWalkQueue();
    EXPECT_TRUE(walker.queue().empty());
    EXPECT_NE(::GetFileAttributesW(snapshot.c_str()), INVALID_FILE_ATTRIBUTES) << "a missing file is created";
}

TEST(DirectoryWalker, StepsListOneFolderEachBreadthFirst) {
    ScratchDataFolder data;
    ScratchFolder tree;
    std::wstring r = tree.path();
    ASSERT_TRUE(::CreateDirectoryW((r + L"B").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((r + L"B\\D").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((r + L"C").c_str(), nullptr));
    for (const wchar_t* f : {L"a.txt", L"B\\b.txt", L"B\\D\\d.txt", L"C\\c.doc"}) {
        ASSERT_TRUE(WriteFileBytes(r + f, "x"));
    }
    CDirectoryWalker walker;
    walker.SetSnapshotPath(data.file(L"snappath.dat"));
    // Recording a save as just done keeps the 30-second snapshot save out of the steps below.
    walker.SetLastSaveTime(clock());
    walker.queue() = {r};
    // The entry that is already waiting shows that WalkStep appends to newPaths rather than
    // clearing it.
    Queue newPaths{L"waiting"};
    walker.WalkStep(newPaths);
    // Only files reach newPaths. Subfolders B and C go to the walker's queue with a trailing
    // backslash.
    EXPECT_EQ(newPaths, (Queue{L"waiting", r + L"a.txt"}));
    EXPECT_EQ(AsSet(walker.queue()), (std::set<std::wstring>{r + L"B\\", r + L"C\\"}));

    newPaths.clear();
    // These two steps list B and C, and listing B queues D behind them.
    walker.WalkStep(newPaths);
    walker.WalkStep(newPaths);
    EXPECT_EQ(AsSet(newPaths), (std::set<std::wstring>{r + L"B\\b.txt", r + L"C\\c.doc"}));
    // The queue is first in, first out, so D, found one level deeper, is listed only after both of
    // its parent's siblings.
    EXPECT_EQ(walker.queue(), Queue{r + L"B\\D\\"}) << "deeper folders come last";
    EXPECT_TRUE(walker.HasWork());
    newPaths.clear();
    walker.WalkStep(newPaths);
    EXPECT_EQ(newPaths, Queue{r + L"B\\D\\d.txt"});
    EXPECT_FALSE(walker.HasWork()) << "the worker would keep the walker's pace for nothing";

    // Files the seeding found are handed over even with no folder queued.
    walker.foundFiles() = {r + L"a.txt"};
    EXPECT_TRUE(walker.HasWork());
    newPaths.clear();
    walker.WalkStep(newPaths);
    EXPECT_EQ(newPaths, Queue{r + L"a.txt"});
    EXPECT_FALSE(walker.HasWork());

    // An empty queue and no other volume: nothing to do; the next save after
    // 30 seconds deletes the snapshot.
    ASSERT_TRUE(WriteFileBytes(walker.snapshotPath(), "old\\\r\n"));
    // Moving the last save 31 seconds back passes the 30-second mark. The step then saves the
    // empty queue, which deletes the file.
    walker.SetLastSaveTime(clock() - 31 * CLOCKS_PER_SEC);
    newPaths.clear();
    walker.WalkStep(newPaths);
    EXPECT_TRUE(newPaths.empty());
    EXPECT_EQ(::GetFileAttributesW(walker.snapshotPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(DirectoryWalker, OtherVolumesAreCrawledAgainWhenTheQueueRunsDry) {
    ScratchDataFolder data;
    ScratchFolder e, f;
    ASSERT_TRUE(WriteFileBytes(e.file(L"e.doc"), "x"));
    ASSERT_TRUE(WriteFileBytes(f.file(L"f.doc"), "x"));
    CDirectoryWalker walker;
    // PrepareWalk takes the other volume roots and also points the snapshot at the data folder's
    // snappath.dat, as the last check shows.
    walker.PrepareWalk({e.path(), f.path()});
    walker.queue().clear();  // no seeded folders
    walker.SetLastSaveTime(clock());
    Queue found;
    // With nothing queued, each step lists the next root and wraps around: e, f, then e again.
    for (int i = 0; i < 3; ++i) walker.WalkStep(found);
    EXPECT_EQ(found, (Queue{e.file(L"e.doc"), f.file(L"f.doc"), e.file(L"e.doc")}));
    EXPECT_TRUE(walker.HasWork()) << "other volumes are walked for ever";
    EXPECT_EQ(walker.snapshotPath(), data.file(L"snappath.dat"));
}

TEST(DirectoryWalker, ExcludedFoldersAreNotListed) {
    ScratchDataFolder data;
    std::wstring windows = LowerKeepWide(WindowsFolderPath());
    if (windows.back() != L'\\') windows += L'\\';
    CDirectoryWalker walker;
    walker.SetSnapshotPath(data.file(L"snappath.dat"));
    walker.SetLastSaveTime(clock());
    // The first list holds prefix entries, lowercased with a trailing backslash. The second holds
    // the recycle-bin root with no trailing backslash.
    walker.SetExclusions({windows, LowerKeepWide(TempFolderPath())}, {L"c:\\$recycle.bin"});
    ScratchFolder underTemp;
    ASSERT_TRUE(WriteFileBytes(underTemp.file(L"t.doc"), "x"));
    // Entries are given in their real case, including an upper-case system32 path, so matching
    // must not depend on case. The empty entry must list nothing.
    walker.queue() = {WindowsFolderPath() + L"\\", L"C:\\WINDOWS\\system32\\", underTemp.path(),
                      L"C:\\$Recycle.Bin\\S-1-5\\", L""};
    Queue found;
    // There is one step per queued entry and none of them lists anything. The scratch folder must
    // lie under the temp folder for t.doc to stay unfound.
    for (int i = 0; i < 5; ++i) walker.WalkStep(found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(walker.queue().empty());
}

// An excluded folder keeps out itself and what lies below it, never the
// folders above it or a folder whose name only begins the same way.
TEST(DirectoryWalker, ExclusionHoldsTheFolderAndBelowOnly) {
    CDirectoryWalker walker;
    // A full path excludes itself and every folder below it. An entry that starts with a backslash
    // matches those folder names anywhere in a path, as the documents case shows.
    walker.SetExclusions({L"c:\\users\\bob\\appdata\\roaming\\", L"\\tencent\\qq\\"}, {L"c:\\$recycle.bin"});
    struct Case {
        const wchar_t* folder;
        bool excluded;
    } cases[] = {
        {L"c:\\", false},
        {L"c:\\users\\", false},
        {L"c:\\users\\bob\\", false},
        {L"c:\\users\\bob\\appdata\\", false},
        {L"c:\\users\\bob\\appdata\\roaming\\", true},
        {L"c:\\users\\bob\\appdata\\roaming\\app\\cache\\", true},
        {L"c:\\users\\bob\\appdata\\roamingx\\", false},
        {L"c:\\users\\bob\\documents\\tencent\\qq\\", true},
        {L"c:\\users\\bob\\documents\\tencent\\", false},
        {L"c:\\$recycle.bin\\", true},
        {L"c:\\$recycle.bin\\s-1-5\\", true},
        {L"c:\\$recycle.bin2\\", false},
    };
    // The roamingx and recycle.bin2 cases show that a match must end on a whole folder name.
    for (const Case& c : cases) EXPECT_EQ(walker.IsExcluded(c.folder), c.excluded) << c.folder;
}

TEST(DirectoryWalker, RecentShortcutsSeedTheQueue) {
    ScratchDataFolder data;
    ScratchFolder targets;
    ASSERT_TRUE(::CreateDirectoryW(targets.file(L"项目").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(targets.file(L"plan.doc"), "x"));
    RecentShortcut toFile(targets.file(L"plan.doc"));
    RecentShortcut toFolder(targets.file(L"项目"));
    RecentShortcut toRoot(L"C:\\");
    // A shortcut to a missing target must be skipped without harm.
    RecentShortcut toNothing(targets.file(L"missing.doc"));
    ASSERT_TRUE(toFile.ok() && toFolder.ok() && toRoot.ok() && toNothing.ok());

    // A timestamp of 0 makes every shortcut newer than the last look. One hour ahead makes them
    // all older.
    struct Case {
        const char* what;
        int lastExamined;
        bool folderQueued;
    } cases[] = {
        {"shortcut newer than the last look", 0, true},
        {"shortcut older than the last look", static_cast<int>(_time64(nullptr)) + 3600, false},
    };
    for (const Case& c : cases) {
        WriteSettingInt(L"last_recent_timestamp", c.lastExamined);
        CDirectoryWalker walker;
        walker.SeedWalkQueue();
        // The first ten entries come from special folders: the desktop at index 0 and documents at
        // index 3. Entries from Recent follow them.
        ASSERT_GE(walker.queue().size(), 10u) << c.what;
        Queue recentPart(walker.queue().begin() + 10, walker.queue().end());
        // Only the folder target is queued, with a trailing backslash, and only when its shortcut
        // is newer. The root and the missing target are never queued.
        EXPECT_EQ(recentPart.size() == 1 && recentPart[0] == targets.file(L"项目\\"), c.folderQueued) << c.what;
        EXPECT_EQ(walker.queue()[0], SpecialFolderPath(CSIDL_DESKTOPDIRECTORY)) << c.what;
        EXPECT_EQ(walker.queue()[3], SpecialFolderPath(CSIDL_PERSONAL)) << c.what;
        // The file target reaches foundFiles in both cases, so the timestamp gates only folders.
        EXPECT_EQ(walker.foundFiles(), std::vector<std::wstring>{targets.file(L"plan.doc")}) << c.what;
        // Seeding writes the current time back to the setting, which is checked to within 5
        // seconds.
        int written = ReadSettingInt(L"last_recent_timestamp", 0);
        EXPECT_LE(std::abs(written - static_cast<int>(_time64(nullptr))), 5) << c.what;
    }
}
