/*
 * Tests the file and folder helpers: extension matching, adding a trailing backslash, recycle-bin
 * names, file and folder existence, one-level folder creation, reads and writes through a handle,
 * and the shape of the system folder paths. The tests that touch the disk work inside a
 * ScratchFolder, so each one starts empty.
 */
#include <gtest/gtest.h>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "tests/support/scratch.h"

// Matching ignores case and looks only at the last dot of the last path part. A "*" extension
// matches any path, and ".lnk" does not match "a.lnkx".
TEST(HasExtension, Cases) {
    struct Case {
        const wchar_t* path;
        const wchar_t* ext;
        bool result;
    } cases[] = {
        {L"C:\\A.LNK", L".lnk", true},
        {L"C:\\A", L".lnk", false},
        {L"C:\\any\\thing", L"*", true},
        {L"C:\\dir.lnk\\file", L".lnk", false},  // the dot must be in the file name
        {L"C:\\a.tar.gz", L".gz", true},
        {L"C:\\a.tar.gz", L".tar", false},
        {L"C:\\a.lnkx", L".lnk", false},
        {L"C:\\文档.DOC", L".doc", true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasExtension(c.path, c.ext), c.result) << c.path << " " << c.ext;
}

TEST(AppendBackslash, Cases) {
    std::wstring empty;
    // An empty string gets no backslash, returns -1 and stays empty.
    EXPECT_EQ(AppendBackslash(empty), -1);
    EXPECT_EQ(empty, L"");
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"C:/dir/", L"C:/dir/"}, {L"c:\\dir\\", L"c:\\dir\\"}, {L"c:\\dir", L"c:\\dir\\"}, {L"c:", L"c:\\"}};
    for (const auto& c : cases) {
        std::wstring s = c.in;
        EXPECT_EQ(AppendBackslash(s), 0);
        EXPECT_EQ(s, c.out);
    }
}

TEST(IsRecycleBinName, CaseInsensitive) {
    EXPECT_TRUE(IsRecycleBinName(L"RECYCLER"));
    EXPECT_TRUE(IsRecycleBinName(L"$recycle.bin"));
    EXPECT_TRUE(IsRecycleBinName(L"Recycled"));
    EXPECT_FALSE(IsRecycleBinName(L"Recycle"));
    EXPECT_FALSE(IsRecycleBinName(L""));
}

TEST(FileTests, ExistenceAndEnsureDirectory) {
    ScratchFolder scratch;
    std::wstring dir = scratch.file(L"新建文件夹");
    EXPECT_FALSE(IsExistingDirectory(dir));
    EXPECT_TRUE(EnsureDirectory(dir));
    EXPECT_TRUE(EnsureDirectory(dir));  // existing is fine
    EXPECT_TRUE(IsExistingDirectory(dir));
    EXPECT_FALSE(IsExistingFile(dir));
    // Only the last level is created; a missing parent makes the call fail.
    EXPECT_FALSE(EnsureDirectory(scratch.file(L"missing\\deeper")));  // one level only

    std::wstring file = dir + L"\\a.txt";
    HANDLE h = OpenReadWrite(file);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteAll(h, "hello"), 5u);
    EXPECT_EQ(FileSize(h), 5u);
    ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    std::string text = "x";
    // ReadChunk appends what it reads and returns the count: "x" plus the 5 bytes gives "xhello".
    EXPECT_EQ(ReadChunk(h, text), 5u);
    EXPECT_EQ(text, "xhello");
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_TRUE(IsExistingFile(file));
    EXPECT_FALSE(IsExistingDirectory(file));
}

TEST(Folders, LocationsHaveTheirDocumentedShape) {
    EXPECT_EQ(TempFolderPath().back(), L'\\');
    EXPECT_NE(ProfileFolderPath().back(), L'\\');
    EXPECT_FALSE(WindowsFolderPath().empty());
    EXPECT_FALSE(SystemFolderPath().empty());
    std::vector<std::wstring> drives = FixedDrives();
    ASSERT_FALSE(drives.empty());
    // This assumes the test machine's first fixed drive is C:.
    EXPECT_EQ(drives.front(), L"C:\\");
    // An unknown variable is left in the text unchanged rather than removed.
    EXPECT_EQ(ExpandEnvironment(L"%NO_SUCH_VARIABLE_Q%"), L"%NO_SUCH_VARIABLE_Q%");
}
