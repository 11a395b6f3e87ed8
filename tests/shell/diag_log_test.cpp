/*
 * Tests the diagnostic log: the record text, the log file name, and what the open, write and close
 * calls leave on disk. The log is process-wide: OpenDiagLogAt must come before DiagLog or a
 * channel's send, and CloseDiagLog before the file is read. Each open writes a "dumping started"
 * record. Channel switches set by InitDiagChannels are global too, so a test that changes them
 * puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "infra/diag_log.h"
#include "tests/support/scratch.h"

// FormatDiagRecord ends in a bare \n, yet the file tests find \r\n, so line ends change between
// formatting and the file.
TEST(DiagLog, RecordFormat) {
    EXPECT_EQ(FormatDiagRecord(L"dumping started", 15), "log=dumping started|timestamp=15\n");
    // Code page 936 on disk.
    EXPECT_EQ(FormatDiagRecord(L"计算器", 0), "log=\xBC\xC6\xCB\xE3\xC6\xF7|timestamp=0\n");
}

// The last three characters give way to "diagnose": "quendo.exe" keeps "quendo." and gains
// "diagnose". With "ab", shorter than three characters, only "diagnose" is left.
TEST(DiagLog, FileNameReplacesTheLastThreeCharacters) {
    EXPECT_EQ(DiagLogFileName(L"quendo.exe"), L"quendo.diagnose");
    EXPECT_EQ(DiagLogFileName(L"qs.exe"), L"qs.diagnose");
    EXPECT_EQ(DiagLogFileName(L"ab"), L"diagnose");
}

TEST(DiagLog, FileIsEmptiedAtOpenAndLinesEndWithCrLf) {
    ScratchFolder scratch;
    std::wstring path = scratch.file(L"t.diagnose");
    ASSERT_TRUE(WriteFileBytes(path, "old contents\r\n"));
    ASSERT_TRUE(OpenDiagLogAt(path));
    DiagLog(L"type=scandisk|files=3");
    CloseDiagLog();
    std::string text = ReadFileBytes(path);
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    // With a start position of 0, rfind can only match at offset 0, so this checks that the start
    // record opens the file.
    EXPECT_EQ(text.rfind("log=dumping started|timestamp=", 0), 0u);
    EXPECT_NE(text.find("\r\nlog=type=scandisk|files=3|timestamp="), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Opening again with the append flag, while the first open is still active, keeps "first" and adds
// a new start record after it.
TEST(DiagLog, AppendKeepsWhatIsThere) {
    ScratchFolder scratch;
    std::wstring path = scratch.file(L"t.diagnose");
    ASSERT_TRUE(OpenDiagLogAt(path));
    DiagLog(L"first");
    ASSERT_TRUE(OpenDiagLogAt(path, true));
    CloseDiagLog();
    std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("log=first|"), std::string::npos);
    EXPECT_NE(text.find("log=dumping started|", text.find("log=first|")), std::string::npos);
}

// Two threads write 500 records each, and with the start record the file must hold 1001 lines.
// Each record line is "log=" (4 characters), 200 copies of one mark, then "|timestamp=" at offset
// 204, so any mixing of the two writers' bytes fails the body or separator check.
TEST(DiagLog, RecordsFromTwoThreadsNeverShareALine) {
    ScratchFolder scratch;
    std::wstring path = scratch.file(L"t.diagnose");
    ASSERT_TRUE(OpenDiagLogAt(path));
    auto writer = [](wchar_t mark) {
        std::wstring message(200, mark);
        for (int i = 0; i < 500; ++i) DiagLog(message);
    };
    std::thread a(writer, L'a'), b(writer, L'b');
    a.join();
    b.join();
    CloseDiagLog();
    std::string text = ReadFileBytes(path);
    size_t lines = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        if (line.find("dumping started") == std::string::npos) {
            std::string body = line.substr(4, 200);
            EXPECT_TRUE(body == std::string(200, 'a') || body == std::string(200, 'b')) << line;
            EXPECT_EQ(line.substr(204, 11), "|timestamp=");
        }
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, 1001u);
}

TEST(DiagLog, ChannelsFollowTheirSwitches) {
    // The three switches are, in order, the scan, link-monitor and file-monitor channels, as the
    // enabled() checks show.
    InitDiagChannels(false, true, false);
    EXPECT_FALSE(ScanDump().enabled());
    EXPECT_TRUE(LnkMonitorDump().enabled());
    EXPECT_FALSE(FileMonitorDump().enabled());
    ScratchFolder scratch;
    std::wstring path = scratch.file(L"t.diagnose");
    ASSERT_TRUE(OpenDiagLogAt(path));
    // Sent through a disabled channel, so nothing may reach the file.
    ScanDump().send(L"type=scandisk|begin scan disk");
    LnkMonitorDump().send(L"threadpool_monitor|lnkpath=c:\\a.lnk");
    CloseDiagLog();
    // Switches are global, so they are turned off again before the checks can fail and leave them
    // on.
    InitDiagChannels(false, false, false);
    std::string text = ReadFileBytes(path);
    EXPECT_EQ(text.find("type=scandisk"), std::string::npos);
    EXPECT_NE(text.find("log=threadpool_monitor|lnkpath=c:\\a.lnk|"), std::string::npos);
}
