#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "sealkit/sealkit.h"
#include "shell/settings.h"
#include "tests/support/scratch.h"
#include "update/file_sha1.h"
#include "update/held_installer.h"
#include "update/update_report.h"
#include "update/updater.h"

namespace {

class RecordLog {
public:
    // Installs a sink that appends each report body. The mutex orders these appends with bodies(),
    // which returns a copy taken under the same lock.
    RecordLog() {
        SetUpdateRecordSinkForTesting([this](const std::string& body) {
            std::lock_guard<std::mutex> lock(lock_);
            bodies_.push_back(body);
        });
    }
    // The sink captures this, so it is cleared before the log is destroyed and no later report
    // reaches a dead object.
    ~RecordLog() { SetUpdateRecordSinkForTesting(nullptr); }
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(lock_);
        return bodies_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> bodies_;
};

// Expected bodies come from UpdateReportBody itself, so the tests follow its format rather than
// copying it.
std::string Point(UpdateWay way, const char* version, const char* point) {
    return UpdateReportBody(way, version, point);
}

int g_promptShown = 0;
int g_forceShown = 0;
INT_PTR g_promptAnswer = IDOK;
// Answers with g_promptAnswer, which SetUp resets to IDOK before each test.
INT_PTR Prompt(HWND) {
    ++g_promptShown;
    return g_promptAnswer;
}
// Always declines; the forced-update test shows that the installer starts anyway.
INT_PTR Force(HWND) {
    ++g_forceShown;
    return IDCANCEL;
}

// The file exists and has its content.
bool WaitForFile(const std::wstring& path, int ms = 10000) {
    // Polls every 100 ms, so the default 10000 ms allows 100 tries. A file that exists but is
    // empty still counts as absent.
    for (int waited = 0; waited < ms; waited += 100) {
        if (!ReadFileBytes(path).empty()) return true;
        ::Sleep(100);
    }
    return false;
}

// A data folder whose update service refuses connections at once.
class PendingUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSettingString(L"updateserver", L"http://127.0.0.1:1");
        // A batch file stands in for the installer: it notes its arguments.
        installer_ = data_.file(L"quendo-setup_1.2.0.28.bat");
        // The batch file echoes its arguments into "<its own path>.started", which is how a test
        // sees both that the installer ran and what it was given.
        ASSERT_TRUE(WriteFileBytes(installer_, "@echo %*> \"%~f0.started\"\r\n"));
        g_promptShown = g_forceShown = 0;
        g_promptAnswer = IDOK;
    }
    void Record(int way, const std::wstring& file, const std::string& sha1) {
        WriteSettingInt(L"update", way);
        WriteSettingString(L"uptfile", file);
        // The hex digest is stored through GbkToWide because the setting is a wide string.
        WriteSettingString(L"UptfileSha1", GbkToWide(sha1));
    }
    int Apply() {
        updater u;
        u.SetDialogsForTesting(&Prompt, &Force);
        return u.ApplyPendingUpdate();
    }
    std::wstring Started() const { return installer_ + L".started"; }

    ScratchDataFolder data_;
    RecordLog records_;
    std::wstring installer_;
};

// Way 2 is the prompted path. On success the way drops to 0 and the digest setting becomes empty
// rather than absent, since the default "x" would otherwise come back.
TEST_F(PendingUpdate, PromptAcceptedStartsTheInstallerWithNoArgs) {
    Record(2, installer_, FileSha1Hex(installer_));
    EXPECT_EQ(1, Apply());
    EXPECT_EQ(1, g_promptShown);
    ASSERT_TRUE(WaitForFile(Started()));
    // The installer received the text no_args as its argument.
    EXPECT_NE(std::string::npos, ReadFileBytes(Started()).find("no_args"));
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_EQ(L"", ReadSettingString(L"UptfileSha1", L"x"));
    EXPECT_EQ(std::vector<std::string>{Point(UpdateWay::None, "", "StartWinInstallerSuccess")}, records_.bodies());
}

TEST_F(PendingUpdate, ForcedUpdateShowsItsDialogWhateverTheAnswer) {
    std::string sha = FileSha1Hex(installer_);
    // A lower-case digest still matches, so the comparison ignores case.
    for (char& c : sha) c = static_cast<char>(tolower(c));
    Record(1, installer_, sha);
    EXPECT_EQ(1, Apply());
    EXPECT_EQ(1, g_forceShown);
    EXPECT_EQ(0, g_promptShown);
    EXPECT_TRUE(WaitForFile(Started()));
}

TEST_F(PendingUpdate, PromptRefusedKeepsThePendingState) {
    g_promptAnswer = IDCANCEL;
    Record(2, installer_, FileSha1Hex(installer_));
    // Refusing returns -1 and leaves the way at 2. The 500 ms wait only confirms that nothing
    // started.
    EXPECT_EQ(-1, Apply());
    EXPECT_EQ(2, ReadSettingInt(L"update", -1));
    EXPECT_EQ(std::vector<std::string>{Point(UpdateWay::None, "", "UserChooseNotUpdate")}, records_.bodies());
    EXPECT_FALSE(WaitForFile(Started(), 500));
}

TEST_F(PendingUpdate, DigestMismatchClearsTheStateAndKeepsTheFile) {
    // With a digest that is not the file's, no dialog appears, the state is cleared, and the
    // installer file stays on disk.
    Record(1, installer_, std::string(40, '0'));
    EXPECT_EQ(-1, Apply());
    EXPECT_EQ(0, g_forceShown);
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_TRUE(::GetFileAttributesW(installer_.c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(std::vector<std::string>{Point(UpdateWay::None, "", "Sha1-ErrorWhenStartWinStaller")}, records_.bodies());
}

TEST_F(PendingUpdate, InstallerThatCannotStartLeavesThePendingState) {
    // A file with an unknown extension cannot be started, so the way stays at 2 and the report
    // says the start failed.
    std::wstring odd = data_.file(L"setup_1.2.0.28.quendo-unknown");
    ASSERT_TRUE(WriteFileBytes(odd, "not a program"));
    Record(2, odd, FileSha1Hex(odd));
    EXPECT_EQ(-1, Apply());
    EXPECT_EQ(2, ReadSettingInt(L"update", -1));
    EXPECT_EQ(std::vector<std::string>{Point(UpdateWay::None, "", "StartWinInstallerFailed")}, records_.bodies());
}

TEST_F(PendingUpdate, NothingPendingShowsNothing) {
    // Covers way 0, a file name of "dft" or empty under way 2, and an unknown way 7. Here "x"
    // stands for the real installer. None of these shows a dialog or sends a report.
    const std::pair<int, const wchar_t*> cases[] = {{0, L"x"}, {2, L"dft"}, {2, L""}, {7, L"x"}};
    for (const auto& c : cases) {
        Record(c.first, c.second == std::wstring(L"x") ? installer_ : c.second, FileSha1Hex(installer_));
        EXPECT_EQ(-1, Apply());
    }
    EXPECT_EQ(0, g_promptShown + g_forceShown);
    EXPECT_TRUE(records_.bodies().empty());
}

// Only the recorded file name counts: the installer is always the data
// folder's file of that name, whatever folder the setting names.
TEST_F(PendingUpdate, RecordedFolderIsIgnored) {
    ScratchFolder outside;
    std::wstring elsewhere = outside.file(L"quendo-setup_1.2.0.28.bat");
    ASSERT_TRUE(WriteFileBytes(elsewhere, "@echo %*> \"%~f0.started\"\r\n"));
    std::wstring stray = outside.file(L"stray_1.2.0.29.bat");
    ASSERT_TRUE(WriteFileBytes(stray, "@echo %*> \"%~f0.started\"\r\n"));

    // The stray name has no file in the data folder, so the digest check fails, the state is
    // cleared, and nothing outside the folder runs.
    Record(2, stray, FileSha1Hex(stray));
    EXPECT_EQ(-1, Apply());
    EXPECT_EQ(0, g_promptShown);
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_FALSE(WaitForFile(stray + L".started", 1000));

    // Only the name "quendo-setup_1.2.0.28.bat" is used. The data folder's copy matches the digest
    // and starts, while the outside copy with the same name does not.
    Record(2, elsewhere, FileSha1Hex(installer_));
    EXPECT_EQ(1, Apply());
    EXPECT_TRUE(WaitForFile(Started()));
    EXPECT_FALSE(WaitForFile(elsewhere + L".started", 500));
    EXPECT_EQ((std::vector<std::string>{Point(UpdateWay::None, "", "Sha1-ErrorWhenStartWinStaller"),
                                        Point(UpdateWay::None, "", "StartWinInstallerSuccess")}),
              records_.bodies());
}

// While the dialog waits, nobody can rewrite, rename or delete the checked
// installer: what starts is what was checked.
std::wstring g_heldInstaller;
bool g_changed = false;
INT_PTR PromptWhileTampering(HWND) {
    ++g_promptShown;
    // Tries to rewrite, delete and rename the installer. Any success sets g_changed, and the test
    // expects every attempt to fail.
    g_changed = WriteFileBytes(g_heldInstaller, "@echo changed> \"%~f0.started\"\r\n");
    g_changed |= ::DeleteFileW(g_heldInstaller.c_str()) != FALSE;
    g_changed |= ::MoveFileW(g_heldInstaller.c_str(), (g_heldInstaller + L".moved").c_str()) != FALSE;
    return IDOK;
}

TEST_F(PendingUpdate, InstallerIsHeldFromTheCheckToTheStart) {
    g_heldInstaller = installer_;
    g_changed = false;
    Record(2, installer_, FileSha1Hex(installer_));
    updater u;
    u.SetDialogsForTesting(&PromptWhileTampering, &Force);
    EXPECT_EQ(1, u.ApplyPendingUpdate());
    EXPECT_EQ(1, g_promptShown);
    EXPECT_FALSE(g_changed);
    ASSERT_TRUE(WaitForFile(Started()));
    EXPECT_NE(std::string::npos, ReadFileBytes(Started()).find("no_args"));
}

// The data folder moved away and a look-alike put in its place: the name
// no longer leads to the checked file, so it is not started.
TEST(HeldInstaller, LookAlikeInAMovedFolderIsNotTheHeldFile) {
    ScratchDataFolder data;
    const std::string bytes = "@echo %*> \"%~f0.started\"\r\n";
    ASSERT_TRUE(WriteFileBytes(data.file(L"setup_1.bat"), bytes));
    CHeldInstaller held;
    // Open fails for quendo.ini and for a name with no file. After a successful Open, path() gives
    // the full data-folder path.
    EXPECT_FALSE(held.Open(L"quendo.ini"));
    EXPECT_FALSE(held.Open(L"missing_1.bat"));
    ASSERT_TRUE(held.Open(L"setup_1.bat"));
    EXPECT_EQ(data.file(L"setup_1.bat"), held.path());
    EXPECT_TRUE(held.Sha1Matches(FileSha1Hex(data.file(L"setup_1.bat"))));
    EXPECT_TRUE(held.StillAtPath());

    // path() ends with a backslash, which is dropped so that MoveFileW gets the folder's own name.
    std::wstring folder = data.path().substr(0, data.path().size() - 1);
    std::wstring moved = folder + L"-moved";
    if (!::MoveFileW(folder.c_str(), moved.c_str())) GTEST_SKIP() << "the system keeps a folder with open files";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(data.file(L"setup_1.bat"), bytes));
    // The new file has the same name and the same bytes, yet StillAtPath is false. It checks that
    // the name still leads to the held file, not merely that the content matches.
    EXPECT_FALSE(held.StillAtPath());
    ::DeleteFileW(data.file(L"setup_1.bat").c_str());
    ::RemoveDirectoryW(folder.c_str());
    // Releases the held file before the folder is moved back to its place.
    held.Release();
    ::MoveFileW(moved.c_str(), folder.c_str());
}

// Construction writes way 0 and an empty file name when they are missing, and leaves values that
// are already set unchanged.
TEST(Updater, ConstructionWritesTheMissingDefaults) {
    ScratchDataFolder data;
    { updater u; }
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_EQ(L"", ReadSettingString(L"uptfile", L"dft"));
    WriteSettingInt(L"update", 2);
    WriteSettingString(L"uptfile", L"C:\\x.exe");
    { updater u; }
    EXPECT_EQ(2, ReadSettingInt(L"update", -1));
    EXPECT_EQ(L"C:\\x.exe", ReadSettingString(L"uptfile", L"dft"));
}

// After a failed check the thread sleeps through the retry interval (three
// minutes): the program's exit, which stops it, must not wait for that.
TEST(Updater, StopEndsTheWaitBeforeARepeatedCheck) {
    ScratchDataFolder data;
    RecordLog records;
    WriteSettingString(L"updateserver", L"http://127.0.0.1:9");
    auto u = std::make_unique<updater>();
    // Nothing is pending, so this returns -1. The check thread meets the refused port and begins
    // its retry wait.
    EXPECT_EQ(-1, u->ApplyPendingUpdate());
    ::Sleep(1000);  // the check failed at once: the thread waits
    EXPECT_FALSE(u->CheckThreadEnded());
    std::atomic<bool> stopped{false};
    // Destroying the updater on another thread lets the test give up after 10 s (100 polls of 100
    // ms) instead of blocking for the three-minute interval.
    std::thread stopper([&] {
        u.reset();
        stopped = true;
    });
    for (int i = 0; i < 100 && !stopped; ++i) ::Sleep(100);
    EXPECT_TRUE(stopped) << "the exit waits for the retry interval";
    stopper.join();
}

TEST(FileSha1, StandardDigestInUpperCaseComparedWithoutCase) {
    ScratchFolder dir;
    std::wstring file = dir.file(L"abc.bin");
    ASSERT_TRUE(WriteFileBytes(file, "abc"));
    // FileSha1Hex returns the digest in upper case, while FileSha1Matches accepts either case. A
    // 39-character text, an empty text and a missing file never match.
    EXPECT_EQ("A9993E364706816ABA3E25717850C26C9CD0D89D", FileSha1Hex(file));
    EXPECT_TRUE(FileSha1Matches(file, "a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_FALSE(FileSha1Matches(file, "A9993E364706816ABA3E25717850C26C9CD0D89"));
    EXPECT_FALSE(FileSha1Matches(file, ""));
    EXPECT_FALSE(FileSha1Matches(dir.file(L"missing.bin"), "A9993E364706816ABA3E25717850C26C9CD0D89D"));
    ASSERT_TRUE(WriteFileBytes(file, ""));
    // An empty file still has its own digest, which matches.
    EXPECT_TRUE(FileSha1Matches(file, "da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

// A digest call that fails leaves its buffer as it was: that is no digest,
// and nothing matches it, not even the zeros it may hold.
int __cdecl FailingDigest(const unsigned char*, int, unsigned char*, int) { return -1; }

TEST(FileSha1, FailedDigestIsNeverAMatch) {
    // A failed digest yields an empty hex string. Sha1HexMatches rejects it even against an empty
    // expectation.
    EXPECT_EQ("", Sha1Hex("abc", &FailingDigest));
    EXPECT_FALSE(Sha1HexMatches(Sha1Hex("abc", &FailingDigest), std::string(40, '0')));
    EXPECT_FALSE(Sha1HexMatches("", ""));
    EXPECT_EQ("A9993E364706816ABA3E25717850C26C9CD0D89D", Sha1Hex("abc", &sha_digest));
}

}  // namespace
