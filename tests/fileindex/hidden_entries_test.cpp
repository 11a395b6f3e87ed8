/*
 * Tests the list of hidden entries: how its file is parsed, written and read back, and how
 * HiddenEntries keeps its in-memory list in step with that file. Parsing keeps every line before
 * the first damaged one, and each Hide or Restore rewrites the whole file. If that write fails,
 * the in-memory list stays as it was. Paths are compared with letter case folded, and the first
 * spelling is kept.
 */
#include "fileindex/hidden_entries.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "catalog/software_hit.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/hidden_entries_file.h"
#include "infra/win/file_replace.h"
#include "tests/support/scratch.h"

namespace {

using Paths = std::vector<std::wstring>;

// Writes the bytes exactly as given, so damaged files can be built for the loader. A failing
// ASSERT returns only from this helper.
void WriteBytes(const std::wstring& file, const std::string& bytes) {
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

// A byte-order mark, CR LF and a missing final line break are accepted. Any of these ends the list
// at that line, keeping only the lines before it: bad or cut UTF-8, a NUL, a control character, a
// blank or spaces-only line, or an over-long line.
TEST(HiddenEntriesFile, DamageEndsTheListWhereItBegins) {
    struct Case {
        const char* name;
        std::string bytes;
        Paths paths;
    } cases[] = {
        {"written by the program", "c:\\a\\x.txt\nd:\\报告.docx\n", {L"c:\\a\\x.txt", L"d:\\报告.docx"}},
        {"empty", "", {}},
        {"byte-order mark, CR LF, no last line break", "\xEF\xBB\xBF" "c:\\a.txt\r\nc:\\b.txt", {L"c:\\a.txt", L"c:\\b.txt"}},
        {"the same path twice, folded", "C:\\A.txt\nc:\\a.TXT\nc:\\b.txt\n", {L"C:\\A.txt", L"c:\\b.txt"}},
        {"bad UTF-8", "c:\\a.txt\nc:\\\xFF\xFE.txt\nc:\\b.txt\n", {L"c:\\a.txt"}},
        {"cut inside a character", "c:\\a.txt\nc:\\\xE6\x8A", {L"c:\\a.txt"}},
        {"a NUL inside", std::string("c:\\a.txt\nc:\\") + '\0' + "b.txt\nc:\\c.txt\n", {L"c:\\a.txt"}},
        {"a control character", "c:\\a.txt\nc:\\\tb.txt\n", {L"c:\\a.txt"}},
        {"a blank line", "c:\\a.txt\n\nc:\\b.txt\n", {L"c:\\a.txt"}},
        {"spaces alone", "   \nc:\\b.txt\n", {}},
        {"a line longer than any path", "c:\\a.txt\n" + std::string(200000, 'x') + "\nc:\\b.txt\n", {L"c:\\a.txt"}},
        {"binary", std::string("\x00\x01\x02\x03", 4), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHiddenEntries(c.bytes), c.paths) << c.name;
}

TEST(HiddenEntriesFile, WrittenAndReadBack) {
    ScratchFolder folder;
    const std::wstring file = HiddenEntriesFilePath(folder.path());
    const Paths paths{L"c:\\a\\x.txt", L"d:\\项目\\计划 1.docx", L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"};
    ASSERT_EQ(WriteHiddenEntriesFile(file, paths), 0);
    EXPECT_EQ(ReadHiddenEntriesFile(file), paths);
    EXPECT_EQ(ReadHiddenEntriesFile(folder.path() + L"missing.txt"), Paths{});
    // Paths a line cannot hold are never written.
    ASSERT_EQ(WriteHiddenEntriesFile(file, {L"c:\\a\nb.txt", L"", L"c:\\b.txt"}), 0);
    EXPECT_EQ(ReadHiddenEntriesFile(file), Paths{L"c:\\b.txt"});
}

TEST(HiddenEntries, HiddenUntilRestoredAcrossRestarts) {
    ScratchFolder folder;
    {
        // This object is destroyed at the end of the block, before a new one reads the same
        // folder, which shows the list outlives the object.
        HiddenEntries hidden(folder.path());
        // Hide returns 0 when the entry is added and 1 when it is already hidden under another
        // letter case. It returns -1 for an empty path or one holding a line break.
        EXPECT_EQ(hidden.Hide(L"C:\\Docs\\Report.docx"), 0);
        EXPECT_EQ(hidden.Hide(L"c:\\docs\\report.DOCX"), 1);  // the same entry, folded
        EXPECT_EQ(hidden.Hide(L"c:\\apps\\tool.exe"), 0);
        EXPECT_EQ(hidden.Hide(L""), -1);
        EXPECT_EQ(hidden.Hide(L"c:\\a\r\nc:\\b"), -1);
    }
    HiddenEntries hidden(folder.path());
    EXPECT_EQ(hidden.List(), (Paths{L"C:\\Docs\\Report.docx", L"c:\\apps\\tool.exe"}));
    EXPECT_TRUE(hidden.IsHidden(L"c:\\docs\\report.docx"));
    // Matching is by whole path, not by prefix.
    EXPECT_FALSE(hidden.IsHidden(L"c:\\docs\\report.docx.bak"));

    Paths found{L"c:\\docs\\a.docx", L"c:\\docs\\report.docx", L"c:\\docs\\b.docx"};
    // LeaveOut removes hidden entries both from plain path lists and from software hits, matched
    // by their path, and keeps the order of what remains.
    hidden.LeaveOut(found);
    EXPECT_EQ(found, (Paths{L"c:\\docs\\a.docx", L"c:\\docs\\b.docx"}));
    std::vector<SoftwareHit> hits{{L"Tool", L"C:\\Apps\\Tool.exe"}, {L"Other", L"c:\\apps\\other.exe"}};
    hidden.LeaveOut(hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name, L"Other");

    // Restore returns 0 when the entry was removed and 1 when it was not hidden.
    EXPECT_EQ(hidden.Restore(L"c:\\docs\\REPORT.docx"), 0);
    EXPECT_EQ(hidden.Restore(L"c:\\docs\\report.docx"), 1);
    EXPECT_FALSE(hidden.IsHidden(L"c:\\docs\\report.docx"));
    EXPECT_EQ(HiddenEntries(folder.path()).List(), Paths{L"c:\\apps\\tool.exe"});
}

TEST(HiddenEntries, DamagedFileKeepsWhatCameBeforeTheDamage) {
    ScratchFolder folder;
    // The second line holds invalid UTF-8, so loading stops after the first line and c:\b.txt is
    // dropped.
    WriteBytes(HiddenEntriesFilePath(folder.path()), "c:\\a.txt\nc:\\\xC0\xAF.txt\nc:\\b.txt\n");
    HiddenEntries hidden(folder.path());
    EXPECT_EQ(hidden.List(), Paths{L"c:\\a.txt"});
    // The next change writes the file whole again.
    EXPECT_EQ(hidden.Hide(L"c:\\c.txt"), 0);
    EXPECT_EQ(ReadHiddenEntriesFile(HiddenEntriesFilePath(folder.path())), (Paths{L"c:\\a.txt", L"c:\\c.txt"}));
}

// Makes every file creation fail with ERROR_DISK_FULL.
HANDLE FailCreate(const wchar_t*) {
    ::SetLastError(ERROR_DISK_FULL);
    return INVALID_HANDLE_VALUE;
}

TEST(HiddenEntries, AFileNotWrittenChangesNothing) {
    ScratchFolder folder;
    HiddenEntries hidden(folder.path());
    ASSERT_EQ(hidden.Hide(L"c:\\a.txt"), 0);
    const FileWriteCalls failing{&FailCreate, nullptr, nullptr, nullptr};
    UseFileWriteCallsForTesting(&failing);
    // While creation fails, both changes return -1, and neither the list in memory nor the file on
    // disk changes.
    EXPECT_EQ(hidden.Hide(L"c:\\b.txt"), -1);
    EXPECT_EQ(hidden.Restore(L"c:\\a.txt"), -1);
    UseFileWriteCallsForTesting(nullptr);
    EXPECT_EQ(hidden.List(), Paths{L"c:\\a.txt"});
    EXPECT_FALSE(hidden.IsHidden(L"c:\\b.txt"));
    EXPECT_EQ(HiddenEntries(folder.path()).List(), Paths{L"c:\\a.txt"});
}

}  // namespace
