/*
 * Tests the crash filter's install and remove pairing, its refusal to write anything without
 * exception data, and WriteProcessList, which runs a command and stores its output in a file.
 * Output is polled for rather than read once, so it may arrive after the call returns.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "crash/crash_filter.h"
#include "tests/support/scratch.h"

namespace {

// A filter distinct from the crash filter, whose address the tests compare; it passes every
// exception on.
LONG WINAPI OtherFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

// Polls up to 100 times at 100 ms, about ten seconds, and returns an empty string if the file
// stays empty.
std::string WaitForContent(const std::wstring& path) {
    for (int i = 0; i < 100; ++i) {
        std::string text = ReadFileBytes(path);
        if (!text.empty()) return text;
        ::Sleep(100);
    }
    return {};
}

TEST(CrashFilter, RemovePutsThePreviousFilterBack) {
    LPTOP_LEVEL_EXCEPTION_FILTER original = ::SetUnhandledExceptionFilter(&OtherFilter);
    // InstallCrashFilter returns the filter it replaced, which RemoveCrashFilter puts back;
    // restoring original afterwards both checks that and leaves the process as it was.
    LPTOP_LEVEL_EXCEPTION_FILTER previous = InstallCrashFilter(kStartupDumpType);
    EXPECT_EQ(&OtherFilter, previous);
    RemoveCrashFilter(previous);
    EXPECT_EQ(&OtherFilter, ::SetUnhandledExceptionFilter(original));
}

TEST(CrashFilter, WithoutExceptionInformationNothingIsWritten) {
    ScratchDataFolder data;
    // With no exception information the filter passes the crash on and writes neither file into
    // the data folder.
    EXPECT_EQ(EXCEPTION_CONTINUE_SEARCH, CrashFilter(nullptr));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(data.file(L"crash_dump.dmp").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(data.file(L"fsps.txt").c_str()));
}

TEST(WriteProcessList, CapturesTheCommandsOutput) {
    ScratchFolder dir;
    std::wstring out = dir.file(L"fsps.txt");
    ASSERT_TRUE(WriteProcessList(L"cmd.exe /c echo process-list-line", out));
    EXPECT_NE(std::string::npos, WaitForContent(out).find("process-list-line"));
}

TEST(WriteProcessList, FailingCommandLeavesAnEmptyFile) {
    ScratchFolder dir;
    std::wstring out = dir.file(L"fsps.txt");
    ASSERT_TRUE(WriteFileBytes(out, "old list"));
    // A command that cannot start yields false but leaves the output file in place, truncated to
    // empty.
    EXPECT_FALSE(WriteProcessList(L"no_such_program_here.exe", out));
    EXPECT_TRUE(::GetFileAttributesW(out.c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ("", ReadFileBytes(out));
}

TEST(WriteProcessList, UnwritableOutputFails) {
    ScratchFolder dir;
    // The output's parent folders do not exist, so the file cannot be created.
    EXPECT_FALSE(WriteProcessList(L"cmd.exe /c echo x", dir.file(L"no\\such\\folder\\fsps.txt")));
}

}  // namespace
