/*
 * Tests the settings file kept in the data folder. It covers defaults for absent keys, integer
 * parsing, case-insensitive keys, the length cap, file encoding, writes made through a ".part"
 * copy, first-start defaults and reset, and service addresses. It also checks that cached reads
 * follow every change to the file and that writes are seen across threads. Each test starts with
 * no settings file because the fixture redirects the data folder to a new, empty scratch folder.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "infra/win/handle.h"
#include "shell/client_info.h"
#include "shell/service_hosts.h"
#include "shell/default_settings.h"
#include "shell/settings.h"
#include "tests/support/scratch.h"

class SettingsTest : public ::testing::Test {
protected:
    // Redirects the data folder for one test and removes it afterwards, so no test sees another's
    // settings.
    ScratchDataFolder data;
};

TEST_F(SettingsTest, AbsentKeysAndFilesGiveTheDefault) {
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", 42), 42);
    EXPECT_EQ(ReadSettingString(L"SearchType", L"dft"), L"dft");
    // The file now exists but lacks the key, which must still give the caller's default.
    WriteSettingInt(L"other", 1);
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", -7), -7);
}

TEST_F(SettingsTest, IntegersRoundTripAndMalformedNumbersReadAsZero) {
    // Both ends of the 32-bit range round-trip, and INT_MIN is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int.
    for (int v : {0, 1, -1, 172800, 2147483647, -2147483647 - 1}) {
        WriteSettingInt(L"scan_interval", v);
        EXPECT_EQ(ReadSettingInt(L"scan_interval", 5), v);
    }
    // Once the key is present, a value that is not a number reads as 0 rather than as the default,
    // and only leading digits count: "12abc" gives 12.
    WriteSettingString(L"scan_interval", L"abc");
    EXPECT_EQ(ReadSettingInt(L"scan_interval", 5), 0);
    WriteSettingString(L"scan_interval", L"12abc");
    EXPECT_EQ(ReadSettingInt(L"scan_interval", 5), 12);
}

TEST_F(SettingsTest, KeysAreCaseInsensitive) {
    WriteSettingString(L"SearchType", L"music");
    EXPECT_EQ(ReadSettingString(L"searchtype", L""), L"music");
}

TEST_F(SettingsTest, LongValuesAreCutTo8191Characters) {
    std::wstring value(9000, L'x');
    // Putting a CJK character at every seventh position checks that the cap counts characters, not
    // bytes: 9000 go in and the first 8191 come back unchanged.
    for (size_t i = 0; i < value.size(); i += 7) value[i] = L'汉';
    WriteSettingString(L"lastDocSearchString", value);
    std::wstring back = ReadSettingString(L"lastDocSearchString", L"");
    EXPECT_EQ(back.size(), 8191u);
    EXPECT_EQ(back, value.substr(0, 8191));
}

TEST_F(SettingsTest, NewFileKeepsChineseOnAnyCodePage) {
    WriteSettingString(L"lastSoftwareSearchString", L"输入任意软件名，即可快速启动");
    std::string bytes = ReadFileBytes(SettingsFile());
    ASSERT_GE(bytes.size(), 2u);
    // A file the settings functions create starts with FF FE, so non-ASCII text survives whatever
    // the ANSI code page is.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");  // UTF-16LE with byte-order mark
    EXPECT_EQ(ReadSettingString(L"lastSoftwareSearchString", L""), L"输入任意软件名，即可快速启动");
}

TEST_F(SettingsTest, ExistingAnsiFileIsLeftAsItIs) {
    // A file without a byte-order mark stays that way: no mark is added in front of the section
    // header, and old and new keys both read back.
    ASSERT_TRUE(WriteFileBytes(SettingsFile(), "[participation]\r\nAlwayOnTop=1\r\n"));
    WriteSettingInt(L"ShowHistory", 1);
    std::string bytes = ReadFileBytes(SettingsFile());
    EXPECT_EQ(bytes.substr(0, 15), "[participation]");
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", 0), 1);
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", 0), 1);
}

// The file is never rewritten in place: a write whose copy cannot be made
// (here a folder holds the copy's name; on a user's machine a full disk)
// leaves every byte of the file as it was, and no copy behind.
TEST_F(SettingsTest, AWriteThatCannotMakeItsCopyLeavesTheFileWhole) {
    // These two writes first give the file some content, so the unchanged-bytes check compares
    // something real.
    WriteSettingInt(L"AlwayOnTop", 1);
    WriteSettingString(L"SearchType", L"music");
    std::string before = ReadFileBytes(SettingsFile());
    // Writes go through a copy with this name; a folder already using the name makes the copy
    // impossible to create.
    const std::wstring copy = SettingsFile() + L".part";
    ASSERT_TRUE(::CreateDirectoryW(copy.c_str(), nullptr));
    // A failed write returns -1, and a successful one returns 0, as the retry below shows.
    EXPECT_EQ(WriteSettingInt(L"AlwayOnTop", 0), -1);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), before);
    ::RemoveDirectoryW(copy.c_str());

    EXPECT_EQ(WriteSettingInt(L"AlwayOnTop", 0), 0);
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", 7), 0);
    EXPECT_EQ(ReadSettingString(L"SearchType", L""), L"music");
    // After a successful write, no copy may be left beside the file.
    EXPECT_EQ(::GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsTest, FirstStartWritesEveryDefault) {
    // Run on an empty file, as on first start. The SearchHideFile value is also copied into
    // ClientInfo::Instance().showHiddenFiles.
    ApplyDefaultSettings();
    EXPECT_EQ(ReadSettingString(L"DefaultSearchEngine", L""), L"baidu");
    EXPECT_EQ(ReadSettingInt(L"AutoRun", -1), 0);
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", -1), 0);
    EXPECT_EQ(ReadSettingInt(L"HideMainDlgAfterRunPrg", -1), 1);
    EXPECT_EQ(ReadSettingInt(L"SearchHideFile", -1), 0);
    EXPECT_EQ(ReadSettingString(L"SearchType", L""), L"software");
    EXPECT_EQ(ReadSettingString(L"lastSoftwareSearchString", L""), L"输入任意软件名，即可快速启动");
    EXPECT_EQ(ReadSettingString(L"lastDocSearchString", L""), L"输入任意文件名，即可快速打开");
    EXPECT_EQ(ReadSettingString(L"lastMusicSearchString", L""), L"输入任意歌曲名，即可快速播放");
    EXPECT_EQ(ReadSettingString(L"lastPictureSearchString", L""), L"输入任意图片名，即可快速查看");
    EXPECT_EQ(ReadSettingString(L"lastViedoSearchString", L""), L"输入任意视频名，即可快速观看");
    EXPECT_EQ(ReadSettingString(L"lastOtherSearchString", L""), L"输入其他文件名，即可快速打开");
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", -1), 0);
    EXPECT_EQ(ReadSettingInt(L"checkinterval", -1), 1000);
    EXPECT_EQ(ReadSettingInt(L"enable_reportsomething", -1), 1);
    EXPECT_EQ(ClientInfo::Instance().showHiddenFiles, 0);
}

TEST_F(SettingsTest, UserValuesSurviveTheDefaults) {
    WriteSettingInt(L"AlwayOnTop", 1);
    // A key that is present is kept even when empty, but an empty lastDocSearchString placeholder
    // is filled in again by the defaults.
    WriteSettingString(L"SearchType", L"");  // present but empty: kept
    WriteSettingString(L"lastDocSearchString", L"");  // empty placeholder: written again
    WriteSettingInt(L"SearchHideFile", 1);
    WriteSettingString(L"DefaultSearchEngine", L"google");
    ApplyDefaultSettings();
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", -1), 1);
    EXPECT_EQ(ReadSettingString(L"SearchType", L"x"), L"");
    EXPECT_EQ(ReadSettingString(L"lastDocSearchString", L""), L"输入任意文件名，即可快速打开");
    EXPECT_EQ(ReadSettingString(L"DefaultSearchEngine", L""), L"google");
    EXPECT_EQ(ClientInfo::Instance().showHiddenFiles, 1);
    // ClientInfo is a process-wide instance, so it is reset here to keep later tests from seeing
    // 1.
    ClientInfo::Instance().showHiddenFiles = 0;
}

// Reset rewrites only its own keys, and some values differ from first start: AutoRun becomes 1,
// not 0. SearchType is not one of these keys, so "music" stays.
TEST_F(SettingsTest, ResetWritesTheKeysOnly) {
    WriteSettingInt(L"AutoRun", 0);
    WriteSettingInt(L"AlwayOnTop", 1);
    WriteSettingInt(L"HideMainDlgAfterRunPrg", 0);
    WriteSettingInt(L"SearchHideFile", 1);
    WriteSettingString(L"DefaultSearchEngine", L"google");
    WriteSettingInt(L"ShowHistory", 1);
    WriteSettingString(L"SearchType", L"music");
    ResetSettingsToDefaults();
    EXPECT_EQ(ReadSettingInt(L"AutoRun", -1), 1);
    EXPECT_EQ(ReadSettingInt(L"AlwayOnTop", -1), 0);
    EXPECT_EQ(ReadSettingInt(L"HideMainDlgAfterRunPrg", -1), 1);
    EXPECT_EQ(ReadSettingInt(L"SearchHideFile", -1), 0);
    EXPECT_EQ(ReadSettingString(L"DefaultSearchEngine", L""), L"baidu");
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", -1), 0);
    EXPECT_EQ(ReadSettingString(L"SearchType", L""), L"music");
}

TEST_F(SettingsTest, ServiceAddressesHaveDefaultsAndOverrides) {
    for (Service s : {Service::ReportServer, Service::WebServer, Service::UpdateServer, Service::HelpServer,
                      Service::CrashFtp1, Service::CrashFtp2}) {
        // Each service reads its built-in default until its own key is written, and then the
        // written address wins.
        EXPECT_EQ(ServiceAddress(s), ServiceDefault(s));
        WriteSettingString(ServiceSettingKey(s), L"127.0.0.1");
        EXPECT_EQ(ServiceAddress(s), L"127.0.0.1");
    }
    EXPECT_STREQ(ServiceSettingKey(Service::ReportServer), L"reporterip");
}

// Rule files steer what the program lists and the update service names the
// installer: neither is fetched in plain text unless a setting says so.
TEST_F(SettingsTest, RuleAndUpdateServicesDefaultToHttps) {
    for (Service s : {Service::WebServer, Service::UpdateServer})
        EXPECT_EQ(0, std::wstring(ServiceDefault(s)).compare(0, 8, L"https://")) << ServiceSettingKey(s);
}

// Reads answer from memory while the file is unchanged: an edit made by
// another program, a write that leaves size and time as they were, and a
// question with another default must each still get the file's answer.
TEST_F(SettingsTest, ReadsFollowEveryChangeOfTheFile) {
    // Asking again with a different default must give that default, not the answer cached from the
    // first call.
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", 42), 42);
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", -7), -7);
    EXPECT_EQ(ReadSettingString(L"SearchType", L"a"), L"a");
    EXPECT_EQ(ReadSettingString(L"SearchType", L"b"), L"b");

    // This write bypasses the settings functions, so the read must notice the change from the file
    // itself.
    ASSERT_TRUE(WriteFileBytes(SettingsFile(), "[participation]\r\nShowHistory=1\r\nSearchType=music\r\n"));
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", 42), 1);
    EXPECT_EQ(ReadSettingString(L"searchtype", L"a"), L"music");
    ASSERT_TRUE(WriteFileBytes(SettingsFile(), "[participation]\r\nShowHistory=0\r\nSearchType=document\r\n"));
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", 42), 0);
    EXPECT_EQ(ReadSettingString(L"SearchType", L"a"), L"document");

    // Writes of the same size within one tick of a coarse file clock: the
    // file's times are put back after each write, as such a clock leaves them.
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(::GetFileAttributesExW(SettingsFile().c_str(), GetFileExInfoStandard, &before));
    // Puts back the creation and last-write times taken before the loop; FILE_WRITE_ATTRIBUTES is
    // the access SetFileTime needs.
    auto keepTimes = [&] {
        win::unique_file f(::CreateFileW(SettingsFile().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(f);
        ASSERT_TRUE(::SetFileTime(f.get(), &before.ftCreationTime, nullptr, &before.ftLastWriteTime));
    };
    // Single-digit numbers and "music" or "video", both five letters, keep the file's size the
    // same, and the restored times hide the write too, so only the content has changed.
    for (int v : {1, 2, 3}) {
        WriteSettingInt(L"ShowHistory", v);
        keepTimes();
        EXPECT_EQ(ReadSettingInt(L"ShowHistory", 42), v);
        WriteSettingString(L"SearchType", v == 2 ? L"video" : L"music");
        keepTimes();
        EXPECT_EQ(ReadSettingString(L"SearchType", L"a"), v == 2 ? L"video" : L"music");
    }

    // With the file gone, reads must drop the cached value and return the default.
    ASSERT_TRUE(::DeleteFileW(SettingsFile().c_str()));
    EXPECT_EQ(ReadSettingInt(L"ShowHistory", 42), 42);
}

// Readers on other threads never see a value older than a write that
// finished before their read began.
TEST_F(SettingsTest, ReadsOnOtherThreadsSeeFinishedWrites) {
    // written is set only after WriteSettingInt returns, and only grows from 1 to 50. A reader
    // that loads it first and then reads a smaller setting has seen a value older than a finished
    // write.
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    std::atomic<int> stale{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                int before = written;
                if (ReadSettingInt(L"scan_interval", 0) < before) ++stale;
            }
        });
    for (int v = 1; v <= 50; ++v) {
        WriteSettingInt(L"scan_interval", v);
        written = v;
    }
    stop = true;
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(ReadSettingInt(L"scan_interval", 0), 50);
}
