/*
 * Tests the draining of shortcut messages from a message pump: channel 1 carries new[] buffers
 * holding a shortcut path, and channel 0 carries control codes. Each DrainMonitorMessagesFrom call
 * handles at most one shortcut. It resolves the link, checks the target against the rules, and
 * passes a kept target to the callback as a one-entry batch. The global operator delete[] is
 * replaced so that every freed buffer is struck from the running fixture's set. This lets each
 * test check that every posted buffer is freed, whatever becomes of its shortcut.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <set>

#include "catalog/shortcut_monitor.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/text.h"
#include "infra/diag_log.h"
#include "infra/message_pump.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

// Path buffers handed to the pump, until someone frees them.
std::mutex g_bufferLock;
// Set by the Monitor constructor and cleared by its destructor under g_bufferLock. Outside a test
// it is null, and deletes then check nothing.
std::set<void*>* g_liveBuffers = nullptr;

bool ForgetBuffer(void* p) {
    std::lock_guard<std::mutex> hold(g_bufferLock);
    return g_liveBuffers && g_liveBuffers->erase(p) != 0;
}

}  // namespace

// Replaces array delete for the whole test program. Every delete[] first strikes the pointer from
// the live set, then frees the memory.
void operator delete[](void* p) noexcept {
    ForgetBuffer(p);
    ::operator delete(p);
}

// The sized form forwards here so both forms of delete[] update the set.
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }

namespace {

// The file index's side of channel 1: a zero-filled buffer of at least 260
// characters from new[].
intptr_t PostShortcut(CPwMessagePump& pump, const std::wstring& path, int32_t code = kNewShortcutCode) {
    // At least 260 characters, or the path plus its terminator when longer. The () makes new[]
    // zero-fill, so the copied path is NUL-terminated.
    size_t size = path.size() + 1 < 260 ? 260 : path.size() + 1;
    wchar_t* buffer = new wchar_t[size]();
    path.copy(buffer, path.size());
    {
        std::lock_guard<std::mutex> hold(g_bufferLock);
        // The buffer is recorded before posting so a delete[] by the drain finds it. Only call
        // this while a Monitor fixture is alive, since g_liveBuffers is otherwise null.
        g_liveBuffers->insert(buffer);
    }
    pump.Post(1, code, reinterpret_cast<intptr_t>(buffer));
    return reinterpret_cast<intptr_t>(buffer);
}

class Monitor : public ::testing::Test {
protected:
    Monitor() {
        std::lock_guard<std::mutex> hold(g_bufferLock);
        g_liveBuffers = &live_;
    }
    ~Monitor() override {
        std::lock_guard<std::mutex> hold(g_bufferLock);
        g_liveBuffers = nullptr;
    }
    std::vector<std::vector<SoftwareEntry>> Drain() {
        std::vector<std::vector<SoftwareEntry>> batches;
        // Entries are copied out of the callback because they arrive by reference.
        EXPECT_EQ(DrainMonitorMessagesFrom(pump_, rules_,
                                           [&](std::vector<SoftwareEntry>& entries) { batches.push_back(entries); }),
                  0);
        return batches;
    }
    size_t LiveBuffers() {
        std::lock_guard<std::mutex> hold(g_bufferLock);
        return live_.size();
    }
    std::wstring Link(const wchar_t* name, const std::wstring& target) {
        std::wstring link = links_.file(name);
        EXPECT_TRUE(CreateShortcut(link, target)) << name;
        return link;
    }

    std::set<void*> live_;
    ScratchDataFolder data_;
    ScratchFolder links_;
    ScratchFolder targets_;
    CPwMessagePump pump_;
    CSoftwareRules rules_;
};

}  // namespace

TEST_F(Monitor, NewProgramShortcutsReachTheIndex) {
    ASSERT_TRUE(WriteFileBytes(data_.file(L"nouse.json"), R"(["setup"])"));
    rules_.LoadNoUseWords();
    ASSERT_TRUE(WriteEmptyFile(targets_.file(L"Foo.EXE")));
    ASSERT_TRUE(WriteEmptyFile(targets_.file(L"mgmt.msc")));
    struct Case {
        const wchar_t* link;
        std::wstring target;
        std::wstring inserted;
    } cases[] = {
        {L"Foo.lnk", targets_.file(L"Foo.EXE"), LowerKeepWide(targets_.file(L"Foo.EXE"))},
        {L"mgmt.lnk", targets_.file(L"mgmt.msc"), L""},
        {L"folder.lnk", targets_.path(), L""},
        {L"setup.lnk", L"x:\\setup.exe", L""},
        {L"abc.lnk", L"c:\\windows\\notepad.exe", L"c:\\windows\\notepad.exe"},  // a rebuild would drop it
        {L"卸载.lnk", L"d:\\apps\\tool.exe", L"d:\\apps\\tool.exe"},              // the link's name is not tested
    };
    for (const auto& c : cases) {
        PostShortcut(pump_, Link(c.link, c.target));
        auto batches = Drain();
        if (c.inserted.empty()) {
            EXPECT_TRUE(batches.empty()) << c.link;
        } else {
            // A kept shortcut gives one batch of one entry: the lowercased target with score
            // -200000000. The .msc, folder and "setup" targets give none, "setup" being a no-use
            // word.
            ASSERT_EQ(batches.size(), 1u) << c.link;
            ASSERT_EQ(batches[0].size(), 1u);
            EXPECT_EQ(batches[0][0].path, c.inserted);
            EXPECT_EQ(batches[0][0].score, -200000000);
        }
        // The buffer is freed whether the shortcut is kept or dropped.
        EXPECT_EQ(LiveBuffers(), 0u) << c.link;
    }
}

TEST_F(Monitor, OneShortcutPerCall) {
    PostShortcut(pump_, Link(L"a.lnk", L"d:\\a\\a.exe"));
    PostShortcut(pump_, Link(L"b.lnk", L"d:\\b\\b.exe"));
    auto first = Drain();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0][0].path, L"d:\\a\\a.exe");
    // The second shortcut's buffer stays live until the drain that handles it.
    EXPECT_EQ(LiveBuffers(), 1u);
    auto second = Drain();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0][0].path, L"d:\\b\\b.exe");
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(LiveBuffers(), 0u);
}

TEST_F(Monitor, RulesReloadBeforeTheShortcutOfTheSameCall) {
    PostShortcut(pump_, Link(L"helper.lnk", L"d:\\a\\crashhelper.exe"));
    ASSERT_TRUE(WriteFileBytes(data_.file(L"nouse.json"), R"(["helper"])"));
    // Posted after the shortcut, on channel 0, yet the reload happens first in the same drain, so
    // the new word "helper" drops crashhelper.exe and both channels are left empty.
    pump_.Post(0, kRulesReadyCode, 0);
    EXPECT_TRUE(Drain().empty());  // the new word already drops it
    EXPECT_TRUE(rules_.IsNoUse(L"helper"));
    EXPECT_EQ(LiveBuffers(), 0u);
    PumpMessage left;
    EXPECT_EQ(pump_.Get(0, left), -1);
    EXPECT_EQ(pump_.Get(1, left), -1);
}

TEST_F(Monitor, EveryBufferIsFreed) {
    PostShortcut(pump_, links_.file(L"missing.lnk"));
    ASSERT_TRUE(WriteFileBytes(links_.file(L"junk.lnk"), "junk"));
    PostShortcut(pump_, links_.file(L"junk.lnk"));
    PostShortcut(pump_, Link(L"other.lnk", L"d:\\a\\a.exe"), 7);  // unknown code
    pump_.Post(1, kNewShortcutCode, 0);
    pump_.Post(0, 9, 0);
    // The missing link, junk file, unknown code 7, null buffer and unknown channel-0 code each
    // give no batch. Every buffer posted is still freed.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(LiveBuffers(), 0u);
    // A path beyond 260 characters fills its larger buffer, and that buffer is freed too.
    std::wstring longPath = links_.path() + std::wstring(300, L'x') + L".lnk";
    PostShortcut(pump_, longPath);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(LiveBuffers(), 0u);
}

TEST_F(Monitor, LogsEveryResolvedShortcutWhenSwitchedOn) {
    ScratchFolder logs;
    ASSERT_TRUE(OpenDiagLogAt(logs.file(L"quendo.diagnose")));
    LnkMonitorDump().enable(true);
    ASSERT_TRUE(WriteEmptyFile(targets_.file(L"mgmt.msc")));
    PostShortcut(pump_, Link(L"Foo.lnk", L"D:\\Apps\\Foo.EXE"));
    Drain();
    PostShortcut(pump_, Link(L"mgmt.lnk", targets_.file(L"mgmt.msc")));
    Drain();
    PostShortcut(pump_, links_.file(L"missing.lnk"));
    Drain();
    LnkMonitorDump().enable(false);
    PostShortcut(pump_, Link(L"Bar.lnk", L"D:\\Apps\\Bar.EXE"));
    Drain();
    CloseDiagLog();

    // The log is decoded from GBK.
    std::wstring log = GbkToWide(ReadFileBytes(logs.file(L"quendo.diagnose")));
    auto count = [&](const std::wstring& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    // Only the two shortcuts that resolved while dumping was on are logged, each as its lowercased
    // target. The missing link and the shortcut resolved after switching off add no line.
    EXPECT_EQ(count(L"log=threadpool_monitor|lnkpath="), 2u) << log;
    EXPECT_EQ(count(L"threadpool_monitor|lnkpath=d:\\apps\\foo.exe|"), 1u) << log;
    EXPECT_EQ(count(L"threadpool_monitor|lnkpath=" + LowerKeepWide(targets_.file(L"mgmt.msc")) + L"|"), 1u) << log;
}
