/*
 * Checks how raw change notifications become path lists and how the live watcher behaves.
 * ParseChangeBatch walks a buffer of FILE_NOTIFY_INFORMATION records, puts the root in front of
 * each name and sorts the records into added, removed, modified and renamed lists. Its pending
 * flag carries a rename whose new name has not yet arrived into the next call. Batch builds such
 * buffers by hand so tests can also break offsets and lengths. As these tests expect,
 * CChangeMonitor's CollectChanges returns 0 after a batch, 1 after Wake and -1 when its wait times
 * out; an injected clock, RearmDueInMs and TakeLostRoots expose failed and overflowed watches.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fileindex/disk/change_batch.h"
#include "fileindex/disk/change_monitor.h"
#include "infra/diag_log.h"
#include "tests/support/scratch.h"

namespace {

using Paths = std::vector<std::wstring>;
using Renames = std::vector<std::pair<std::wstring, std::wstring>>;

// Builds a batch of FILE_NOTIFY_INFORMATION records at 4-byte boundaries.
class Batch {
public:
    // Points the previous record's NextEntryOffset at this record. It then writes a header of
    // NextEntryOffset 0, the action and the name's length in bytes, followed by the unterminated
    // UTF-16 name and zero padding to a 4-byte boundary. For the name new, 12 header bytes plus 6
    // name bytes make 18, padded to 20, so the next record starts 20 bytes later.
    Batch& Add(DWORD action, const std::wstring& name) {
        if (last_ != std::string::npos) SetNext(last_, static_cast<DWORD>(bytes_.size() - last_));
        last_ = bytes_.size();
        DWORD header[3] = {0, action, static_cast<DWORD>(name.size() * 2)};
        bytes_.append(reinterpret_cast<const char*>(header), sizeof header);
        bytes_.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
        bytes_.resize((bytes_.size() + 3) & ~size_t{3}, '\0');
        return *this;
    }
    // Offsets 0 and 8 are the first and third header fields. memcpy writes them without assuming
    // the string's bytes are aligned for a DWORD.
    void SetNext(size_t record, DWORD next) { std::memcpy(&bytes_[record], &next, 4); }
    void SetNameLength(size_t record, DWORD length) { std::memcpy(&bytes_[record + 8], &length, 4); }
    size_t last() const { return last_; }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
    // Holds npos until the first Add, so that call has no earlier record to link.
    size_t last_ = std::string::npos;
};

// pending is both read and written, so passing the same flag to successive calls lets a rename
// span batches.
ChangeLists Parse(Batch& batch, const std::wstring& root, bool& pending) {
    ChangeLists lists;
    ParseChangeBatch(reinterpret_cast<const uint8_t*>(batch.bytes().data()), batch.bytes().size(), root, pending,
                     lists);
    return lists;
}

}  // namespace

TEST(ChangeBatch, ActionsGoToTheirListsWithTheRootInFront) {
    Batch batch;
    // A rename's old name also goes to removed and its new name to added, besides the pair in
    // renamed. A new name with no old name before it is just an addition, and the unknown action
    // 99 lands in no list.
    batch.Add(FILE_ACTION_ADDED, L"new")
        .Add(FILE_ACTION_ADDED, L"new\\report.txt")
        .Add(FILE_ACTION_REMOVED, L"old.doc")
        .Add(FILE_ACTION_MODIFIED, L"hidden.doc")
        .Add(FILE_ACTION_RENAMED_OLD_NAME, L"a\\x.doc")
        .Add(FILE_ACTION_RENAMED_NEW_NAME, L"a\\y.doc")
        .Add(FILE_ACTION_RENAMED_NEW_NAME, L"lonely.doc")
        .Add(99, L"ignored");
    ScratchFolder scratch;
    std::wstring log = scratch.file(L"t.diagnose");
    // Diagnostics go to a scratch file only around the parse and are then switched off, so other
    // tests write none.
    InitDiagChannels(false, false, true);
    OpenDiagLogAt(log);
    bool pending = false;
    ChangeLists lists = Parse(batch, L"D:\\", pending);
    CloseDiagLog();
    InitDiagChannels(false, false, false);

    EXPECT_EQ(lists.added, (Paths{L"D:\\new", L"D:\\new\\report.txt", L"D:\\a\\y.doc", L"D:\\lonely.doc"}));
    EXPECT_EQ(lists.removed, (Paths{L"D:\\old.doc", L"D:\\a\\x.doc"}));
    EXPECT_EQ(lists.modified, (Paths{L"D:\\hidden.doc"}));
    EXPECT_EQ(lists.renamed, (Renames{{L"D:\\a\\x.doc", L"D:\\a\\y.doc"}}));
    EXPECT_FALSE(pending);
    std::string text = ReadFileBytes(log);
    // Each kind of record logs under its own numbered tag: 1 for the added file, 2 modified, 3 a
    // rename's new name, 4 removed, 5 a rename's old name.
    EXPECT_NE(text.find("log=watch_monitor1|filepath=D:\\new\\report.txt|"), std::string::npos) << text;
    EXPECT_NE(text.find("log=watch_monitor2|filepath=D:\\hidden.doc|"), std::string::npos) << text;
    EXPECT_NE(text.find("log=watch_monitor3|filepath=D:\\a\\y.doc|"), std::string::npos) << text;
    EXPECT_NE(text.find("log=watch_monitor4|filepath=D:\\old.doc|"), std::string::npos) << text;
    EXPECT_NE(text.find("log=watch_monitor5|filepath=D:\\a\\x.doc|"), std::string::npos) << text;

    // A root without a separator gets one.
    Batch one;
    one.Add(FILE_ACTION_ADDED, L"f.txt");
    EXPECT_EQ(Parse(one, L"C:\\data", pending).added, Paths{L"C:\\data\\f.txt"});
}

TEST(ChangeBatch, RenameSplitAcrossTwoBatchesIsCompletedByTheNext) {
    Batch first, second;
    first.Add(FILE_ACTION_ADDED, L"a.txt").Add(FILE_ACTION_RENAMED_OLD_NAME, L"x.doc");
    second.Add(FILE_ACTION_RENAMED_NEW_NAME, L"y.doc").Add(FILE_ACTION_REMOVED, L"z.doc");
    bool pending = false;
    // The batch ends on an old name. That path is already counted as removed, and pending tells
    // the next call that its first record may be the new name.
    ChangeLists a = Parse(first, L"C:\\", pending);
    EXPECT_EQ(a.removed, Paths{L"C:\\x.doc"});
    EXPECT_TRUE(pending);
    ChangeLists b = Parse(second, L"C:\\", pending);
    // The opening new name completes the rename and clears pending; the record after it is handled
    // as usual.
    EXPECT_EQ(b.added, Paths{L"C:\\y.doc"});
    EXPECT_EQ(b.removed, Paths{L"C:\\z.doc"});
    EXPECT_FALSE(pending);

    // Created and removed again within one batch: nothing is left to store.
    Batch brief;
    brief.Add(FILE_ACTION_ADDED, L"t.doc").Add(FILE_ACTION_REMOVED, L"t.doc").Add(FILE_ACTION_ADDED, L"u.doc")
        .Add(FILE_ACTION_RENAMED_OLD_NAME, L"u.doc").Add(FILE_ACTION_RENAMED_NEW_NAME, L"v.doc");
    // t.doc ends removed, so it appears only there. u.doc was added and then renamed away, so it
    // is removed, v.doc is added, and the rename is still listed.
    ChangeLists d = Parse(brief, L"C:\\", pending);
    EXPECT_EQ(d.added, Paths{L"C:\\v.doc"});
    EXPECT_EQ(d.removed, (Paths{L"C:\\t.doc", L"C:\\u.doc"}));
    EXPECT_EQ(d.renamed, (Renames{{L"C:\\u.doc", L"C:\\v.doc"}}));

    // Deleted and made again (an editor's save): only the last record counts.
    Batch saved;
    saved.Add(FILE_ACTION_REMOVED, L"s.doc").Add(FILE_ACTION_ADDED, L"s.doc").Add(FILE_ACTION_REMOVED, L"w.doc")
        .Add(FILE_ACTION_RENAMED_OLD_NAME, L"w.tmp").Add(FILE_ACTION_RENAMED_NEW_NAME, L"w.doc");
    // s.doc ends added. w.doc is removed and then reached again as a rename's new name, so it
    // counts as added while w.tmp is removed.
    ChangeLists e = Parse(saved, L"C:\\", pending);
    EXPECT_EQ(e.added, (Paths{L"C:\\s.doc", L"C:\\w.doc"}));
    EXPECT_EQ(e.removed, Paths{L"C:\\w.tmp"});

    // An old name followed by something else keeps that record's own meaning.
    Batch odd;
    odd.Add(FILE_ACTION_RENAMED_OLD_NAME, L"p.doc").Add(FILE_ACTION_REMOVED, L"q.doc");
    // p.doc keeps the meaning of an old name, removed, and no rename is formed with the removal
    // that follows it.
    ChangeLists c = Parse(odd, L"C:\\", pending);
    EXPECT_EQ(c.removed, (Paths{L"C:\\p.doc", L"C:\\q.doc"}));
    EXPECT_TRUE(c.added.empty());
    EXPECT_TRUE(c.renamed.empty());
}

// Each case spoils a batch of two additions. The parse keeps what it read before the broken
// record, stops there and leaves pending false. An offset of 0xFFFFFFF0 would step 16 bytes back
// in 32 bits. The name cases break the last record, so one.txt survives. last()+6 leaves half of a
// 12-byte header, and an empty batch, as after an overflow, yields nothing.
TEST(ChangeBatch, HostileBatchesStopWithoutReadingOutside) {
    struct Case {
        const char* what;
        void (*spoil)(Batch&);
        Paths added;
    } cases[] = {
        {"next offset beyond the batch", [](Batch& b) { b.SetNext(0, 4000); }, {L"C:\\one.txt"}},
        {"next offset wraps backwards", [](Batch& b) { b.SetNext(0, 0xFFFFFFF0u); }, {L"C:\\one.txt"}},
        {"name past the batch", [](Batch& b) { b.SetNameLength(b.last(), 5000); }, {L"C:\\one.txt"}},
        {"odd name length", [](Batch& b) { b.SetNameLength(b.last(), 7); }, {L"C:\\one.txt"}},
        {"batch cut inside a header", [](Batch& b) { b.bytes().resize(b.last() + 6); }, {L"C:\\one.txt"}},
        {"empty batch (overflow)", [](Batch& b) { b.bytes().clear(); }, {}},
    };
    for (const Case& c : cases) {
        Batch batch;
        batch.Add(FILE_ACTION_ADDED, L"one.txt").Add(FILE_ACTION_ADDED, L"two.txt");
        c.spoil(batch);
        bool pending = false;
        EXPECT_EQ(Parse(batch, L"C:\\", pending).added, c.added) << c.what;
        EXPECT_FALSE(pending) << c.what;
    }

    // A name of 300 characters is taken whole, and the batch goes on after it.
    Batch longName;
    // 300 characters are longer than MAX_PATH (260), and the second record must still be found
    // after them.
    longName.Add(FILE_ACTION_ADDED, std::wstring(300, L'n')).Add(FILE_ACTION_ADDED, L"next.txt");
    bool pending = false;
    ChangeLists lists = Parse(longName, L"C:\\", pending);
    ASSERT_EQ(lists.added.size(), 2u);
    EXPECT_EQ(lists.added[0], L"C:\\" + std::wstring(300, L'n'));
    EXPECT_EQ(lists.added[1], L"C:\\next.txt");
}

// The real watch under Wine: every change reaches the lists within a few
// passes of 500 ms.
TEST(ChangeMonitor, ChangesOnDiskReachTheLists) {
    ScratchFolder scratch;
    std::wstring root = scratch.path();
    ASSERT_TRUE(WriteFileBytes(root + L"x.doc", "x"));
    ASSERT_TRUE(WriteFileBytes(root + L"gone.doc", "x"));
    ASSERT_TRUE(WriteFileBytes(root + L"plain.doc", "x"));
    CChangeMonitor monitor;
    // A root that does not exist is skipped without failing the call, which leaves one watch.
    ASSERT_EQ(monitor.WatchVolumes({root, L"Q:\\not-there\\"}), 0);
    EXPECT_EQ(monitor.watchCount(), 1u);

    ASSERT_TRUE(::CreateDirectoryW((root + L"new").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(root + L"new\\report.txt", "text"));
    ASSERT_TRUE(::MoveFileW((root + L"x.doc").c_str(), (root + L"y.doc").c_str()));
    ASSERT_TRUE(::DeleteFileW((root + L"gone.doc").c_str()));
    ASSERT_TRUE(::SetFileAttributesW((root + L"plain.doc").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // A file whose name below the root is 300 characters long.
    std::wstring deep = std::wstring(140, L'd') + L"\\" + std::wstring(140, L'e') + L"\\" + std::wstring(10, L'f') +
                        L"\\长名字.doc";
    // 140 + 1 + 140 + 1 + 10 + 1 + 7 characters cover the three folders, their separators and the
    // file name.
    ASSERT_EQ(deep.size(), 300u);
    std::wstring longPath = L"\\\\?\\" + root;
    for (size_t at = 0; (at = deep.find(L'\\', at)) != std::wstring::npos; ++at) {
        ASSERT_TRUE(::CreateDirectoryW((longPath + deep.substr(0, at)).c_str(), nullptr));
    }
    ASSERT_TRUE(WriteFileBytes(longPath + deep, "x"));

    std::deque<std::wstring> added;
    Paths removed, changed;
    auto has = [](const auto& list, const std::wstring& path) {
        return std::find(list.begin(), list.end(), path) != list.end();
    };
    // Collects up to 20 times and stops once everything is seen. The checks come after the loop,
    // so a miss names the exact path that is missing.
    for (int pass = 0; pass < 20; ++pass) {
        monitor.CollectChanges(added, removed, changed);
        if (has(added, root + L"new\\report.txt") && has(added, root + L"y.doc") && has(removed, root + L"x.doc") &&
            has(removed, root + L"gone.doc") && has(changed, root + L"plain.doc") && has(added, root + deep)) {
            break;
        }
    }
    EXPECT_TRUE(has(added, root + deep));
    EXPECT_TRUE(has(added, root + L"new"));
    EXPECT_TRUE(has(added, root + L"new\\report.txt"));
    EXPECT_TRUE(has(added, root + L"y.doc"));
    EXPECT_TRUE(has(removed, root + L"x.doc"));
    EXPECT_TRUE(has(removed, root + L"gone.doc"));
    EXPECT_TRUE(has(changed, root + L"plain.doc"));

    // Quiet: the wait ends after its time-out with nothing.
    while (monitor.CollectChanges(added, removed, changed, 200) == 0) {
    }
    // The loop above keeps collecting while calls return 0, so no batch is left. Clearing added
    // makes the final emptiness check about this call alone.
    added.clear();
    DWORD start = ::GetTickCount();
    EXPECT_EQ(monitor.CollectChanges(added, removed, changed), -1);
    // At least 400 ms must pass in the default wait, which leaves room for the coarse tick count.
    EXPECT_GE(::GetTickCount() - start, 400u);
    EXPECT_TRUE(added.empty());
}


// A watch whose read came back with an error is armed again, but not before
// a minute has passed since it was last armed.
TEST(ChangeMonitor, AFailedWatchIsArmedAgainAfterAMinute) {
    ScratchFolder scratch;
    std::wstring root = scratch.path();
    // The injected clock reads now, so the test moves time by hand instead of waiting a minute.
    DWORD now = 5000;
    CChangeMonitor monitor;
    monitor.SetClockForTesting([&now] { return now; });
    ASSERT_EQ(monitor.WatchVolumes({root}), 0);
    EXPECT_EQ(INFINITE, monitor.RearmDueInMs()) << "the worker's wait is bounded by a watch that reads";
    // Cancels watch 0's outstanding read, so that the read completes with an error.
    ASSERT_TRUE(monitor.CancelForTesting(0));

    std::deque<std::wstring> added;
    Paths removed, changed;
    // Three 200 ms passes give failed or new completions time to arrive.
    auto collect = [&] {
        for (int pass = 0; pass < 3; ++pass) monitor.CollectChanges(added, removed, changed, 200);
    };
    collect();  // takes the failed completion
    // The watch was last armed at 5000 and the clock still reads 5000, so the rearm is a full
    // interval away.
    EXPECT_EQ(CChangeMonitor::kRearmIntervalMs, monitor.RearmDueInMs());
    ASSERT_TRUE(WriteFileBytes(root + L"early.doc", "x"));
    // One millisecond short of the interval, the watch stays down: early.doc is not seen, and 1 ms
    // remains.
    now += CChangeMonitor::kRearmIntervalMs - 1;
    collect();
    EXPECT_TRUE(added.empty()) << "armed again within the minute";
    EXPECT_EQ(1u, monitor.RearmDueInMs());

    now += 1;
    EXPECT_EQ(0u, monitor.RearmDueInMs());
    // With zero remaining, the next collect arms the watch again, and RearmDueInMs goes back to
    // INFINITE.
    monitor.CollectChanges(added, removed, changed, 200);  // arms it again
    EXPECT_EQ(INFINITE, monitor.RearmDueInMs());
    ASSERT_TRUE(WriteFileBytes(root + L"seen.doc", "x"));
    for (int pass = 0; pass < 10 && std::find(added.begin(), added.end(), root + L"seen.doc") == added.end(); ++pass)
        monitor.CollectChanges(added, removed, changed, 200);
    EXPECT_NE(std::find(added.begin(), added.end(), root + L"seen.doc"), added.end());
}

// More changes than the system's buffer holds between two reads: the batch
// comes back empty, and the monitor names the root whose changes were lost
// instead of dropping them unseen.
TEST(ChangeMonitor, AnOverflowedBatchNamesItsRoot) {
    ScratchFolder scratch;
    std::wstring root = scratch.path();
    CChangeMonitor monitor;
    ASSERT_EQ(monitor.WatchVolumes({root}), 0);
    // Two hundred files with names of over 100 characters are written before the first read, and
    // the pause lets their changes pile up.
    std::wstring name(100, L'n');
    Paths made;
    for (int i = 0; i < 200; ++i) {
        made.push_back(root + name + std::to_wstring(i) + L".doc");
        ASSERT_TRUE(WriteFileBytes(made.back(), "x"));
    }
    ::Sleep(200);
    std::deque<std::wstring> added;
    Paths removed, changed;
    // Collecting stops at the first call that is not a batch, or after ten calls.
    for (int pass = 0; pass < 10 && monitor.CollectChanges(added, removed, changed, 200) == 0; ++pass) {
    }
    size_t seen = 0;
    for (const auto& path : made) seen += std::count(added.begin(), added.end(), path) > 0 ? 1 : 0;
    // The root is reported once as lost, however many files were still listed one by one; seen
    // only appears in the failure message. A second take finds the list already emptied.
    std::vector<std::wstring> lost = monitor.TakeLostRoots();
    EXPECT_EQ(lost, Paths{root}) << seen << " of " << made.size() << " files reported one by one";
    EXPECT_TRUE(monitor.TakeLostRoots().empty());

    // The watch goes on after the loss.
    ASSERT_TRUE(WriteFileBytes(root + L"after.doc", "x"));
    for (int pass = 0; pass < 10 && std::find(added.begin(), added.end(), root + L"after.doc") == added.end(); ++pass)
        monitor.CollectChanges(added, removed, changed, 200);
    EXPECT_NE(std::find(added.begin(), added.end(), root + L"after.doc"), added.end());
}

// The worker sleeps in CollectChanges for as long as nothing is due; another
// thread that left it work wakes it there. Wakes that come before the worker
// answered the first make one wake, so the batch that follows is not hidden
// behind stale ones, and a wake never passes for a batch.
TEST(ChangeMonitor, AWakeEndsTheWaitOnceAndBatchesStillArrive) {
    ScratchFolder scratch;
    std::wstring root = scratch.path();
    CChangeMonitor monitor;
    ASSERT_EQ(monitor.WatchVolumes({root}), 0);
    std::deque<std::wstring> added;
    Paths removed, changed;
    constexpr DWORD kLongWait = 60000;

    // Calls Wake from another thread 300 ms into a wait that would otherwise last a minute.
    std::thread waker([&] {
        ::Sleep(300);
        monitor.Wake();
    });
    EXPECT_EQ(1, monitor.CollectChanges(added, removed, changed, kLongWait)) << "the wake did not end the wait";
    waker.join();

    // Three wakes before the next collect merge into one, which that call returns as 1.
    for (int i = 0; i < 3; ++i) monitor.Wake();
    EXPECT_EQ(1, monitor.CollectChanges(added, removed, changed, kLongWait));
    ASSERT_TRUE(WriteFileBytes(root + L"after-wakes.doc", "x"));
    // Only the file's batch may end this wait, with 0, not a second stale wake.
    EXPECT_EQ(0, monitor.CollectChanges(added, removed, changed, kLongWait)) << "a stale wake came before the batch";
    EXPECT_NE(std::find(added.begin(), added.end(), root + L"after-wakes.doc"), added.end());
    EXPECT_TRUE(removed.empty());
    // No wake is left over, so the short wait times out with -1.
    EXPECT_EQ(-1, monitor.CollectChanges(added, removed, changed, 200)) << "a wake was left over";
}
