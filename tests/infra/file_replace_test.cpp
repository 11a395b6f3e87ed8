#include "infra/win/file_replace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "infra/win/handle.h"
#include "tests/support/scratch.h"

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The old file is replaced, not rewritten: a second name of the old file
// (a hard link, or a reader's open handle) keeps the old content whole, and
// no temporary file stays behind. Shorter, empty and first-time contents.
TEST(ReplaceFileWhole, NewFileTakesTheNameAndTheOldStaysWhole) {
    ScratchFolder dir;
    const std::wstring target = dir.file(L"rule.json");
    const std::wstring older = dir.file(L"older.json");
    const std::string contents[] = {"{\"first\": 1}", "{}", ""};
    std::string previous(100000, 'o');
    ASSERT_TRUE(WriteFileBytes(target, previous));
    for (const std::string& content : contents) {
        ::DeleteFileW(older.c_str());
        ASSERT_TRUE(::CreateHardLinkW(older.c_str(), target.c_str(), nullptr));
        EXPECT_EQ(0, ReplaceFileWhole(target, content));
        EXPECT_EQ(content, ReadFileBytes(target));
        EXPECT_EQ(previous, ReadFileBytes(older));
        EXPECT_FALSE(Exists(target + kReplaceSuffix));
        previous = content;
    }
    ::DeleteFileW(target.c_str());
    EXPECT_EQ(0, ReplaceFileWhole(target, "new"));
    EXPECT_EQ("new", ReadFileBytes(target));
}

// A temporary file left by a crash is written over; a target that cannot be
// replaced stays as it was and leaves no temporary file.
TEST(ReplaceFileWhole, FailureLeavesTheTargetAsItWas) {
    ScratchFolder dir;
    const std::wstring target = dir.file(L"snappath.dat");
    ASSERT_TRUE(WriteFileBytes(target + kReplaceSuffix, std::string(5000, 'x')));
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    EXPECT_EQ(0, ReplaceFileWhole(target, "c:\\a\\\r\n"));
    EXPECT_EQ("c:\\a\\\r\n", ReadFileBytes(target));

    {
        win::unique_file held(::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(-1, ReplaceFileWhole(target, "other"));
    }
    EXPECT_EQ("c:\\a\\\r\n", ReadFileBytes(target));
    EXPECT_FALSE(Exists(target + kReplaceSuffix));

    EXPECT_EQ(-1, ReplaceFileWhole(dir.file(L"missing\\rule.json"), "x"));
    EXPECT_EQ(-1, ReplaceFileWhole(L"", "x"));
}

}  // namespace
