/*
 * Tests ExcludedFolders and the list built on it. An entry that starts with a drive or a UNC share
 * keeps out that folder and everything below it. Any other entry is one or more folder names
 * matched as whole components anywhere in a path. LeftOutPart returns the length of the first
 * excluded folder prefix, or 0 when the path is kept. The tests also cover parsing the
 * pipe-separated setting, the record of folders met per entry, the process-wide current list, and
 * adding or removing entries, each of which writes the setting and sends one report record.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folder_list.h"
#include "fileindex/disk/excluded_folders.h"
#include "shell/settings.h"
#include "tests/report/report_fixture.h"

namespace {

using Entries = std::vector<std::wstring>;

TEST(ExcludedFolders, EntriesAreFoldersOrNamesMetAnywhere) {
    // The entry " build/out " is trimmed and its slash turned into a backslash, so it matches the
    // two names build\out.
    const ExcludedFolders excluded({L"D:\\Archive", L"node_modules", L".git", L" build/out ", L"\\\\nas\\share"});
    struct Case {
        const wchar_t* path;
        size_t leftOut;  // length of the first folder left out, 0: kept
    } const cases[] = {
        {L"d:\\archive\\", 11},
        {L"d:\\archive\\2019\\plan.doc", 11},
        {L"d:\\archive", 0},  // a file of that name, not the folder
        {L"d:\\archived\\plan.doc", 0},
        {L"d:\\work\\archive\\plan.doc", 0},
        {L"c:\\src\\app\\node_modules\\x\\node_modules\\y.js", 24},
        {L"c:\\src\\node_modules", 0},  // the name of a file
        {L"c:\\src\\node_modules_old\\a.js", 0},
        {L"c:\\src\\my.git\\a.txt", 0},
        {L"c:\\.git\\", 8},
        {L"c:\\p\\build\\out\\a.exe", 15},
        {L"c:\\p\\build\\output\\a.exe", 0},
        {L"c:\\p\\rebuild\\out\\a.exe", 0},
        {L"\\\\nas\\share\\a.doc", 12},
        {L"d:\\archive\\.git\\x", 11},  // the first of two
        {L"c:\\a\\.git\\d:\\archive\\x", 10},
        {L"", 0},
        {L"\\", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.leftOut, excluded.LeftOutPart(c.path)) << c.path;
    // A list built with no entries excludes nothing.
    EXPECT_FALSE(ExcludedFolders().Holds(L"c:\\a\\b.doc"));
    EXPECT_TRUE(ExcludedFolders().empty());
}

TEST(ExcludedFolders, LongNamesAndNamesWithBackslashesMatchWholeFolders) {
    const std::wstring longName(70, L'x');
    const ExcludedFolders excluded({longName, L"\\a\\b\\"});
    // 3 for c:\, 70 for the name and 1 for its backslash give 74. A 70-character name has no
    // length limit on matching.
    EXPECT_EQ(74u, excluded.LeftOutPart(L"c:\\" + longName + L"\\f.txt"));
    EXPECT_EQ(0u, excluded.LeftOutPart(L"c:\\y" + longName + L"\\f.txt"));
    EXPECT_EQ(0u, excluded.LeftOutPart(L"c:\\" + longName));
    EXPECT_EQ(7u, excluded.LeftOutPart(L"c:\\a\\b\\c.txt"));
    EXPECT_EQ(0u, excluded.LeftOutPart(L"c:\\ca\\b\\c.txt"));
    EXPECT_EQ(0u, excluded.LeftOutPart(L"c:\\a\\b"));
}

TEST(ExcludedFolders, ANameThatSpellsADriveOnceStrippedIsThatFolder) {
    const ExcludedFolders excluded({L"\\D:", L"\\e:\\x\\"});
    EXPECT_EQ((Entries{L"d:\\", L"e:\\x\\"}), excluded.entries());
    EXPECT_EQ(3u, excluded.LeftOutPart(L"d:\\a\\b.txt"));
    EXPECT_EQ(5u, excluded.LeftOutPart(L"e:\\x\\y.txt"));
    EXPECT_EQ(0u, excluded.LeftOutPart(L"e:\\xy.txt"));
    EXPECT_EQ(0u, excluded.LeftOutPart(L"e:\\xylophone\\a.mp3"));
}

TEST(ExcludedFolders, TheSettingSplitsTrimsAndKeepsEachEntryOnce) {
    EXPECT_EQ((Entries{L"D:\\Archive", L".git", L"node_modules"}),
              ExcludedFolders::Split(L" D:\\Archive |.git||  |node_modules|d:\\archive\\|\\.git\\"));
    EXPECT_TRUE(ExcludedFolders::Split(L"").empty());
    EXPECT_EQ(L"a|b", ExcludedFolders::Join({L"a", L"b"}));
    // Normalizing lowercases, turns slashes into backslashes, ends drive entries with a backslash
    // and strips the backslashes around name entries. Entries made only of blanks or of a single
    // backslash become empty.
    struct Case {
        const wchar_t* entry;
        const wchar_t* normalized;
    } const cases[] = {
        {L"D:\\Archive", L"d:\\archive\\"}, {L"d:", L"d:\\"},         {L"d:/x/", L"d:\\x\\"},
        {L"\\Node_Modules\\", L"node_modules"}, {L" .git ", L".git"}, {L"\\\\", L"\\\\"},
        {L"\\", L""},                          {L"   ", L""},         {L"资料\\旧", L"资料\\旧"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.normalized, ExcludedFolders::Normalized(c.entry)) << c.entry;
}

TEST(ExcludedFolders, FoldersMetAreTakenByTheEntryThatHoldsThem) {
    NoteExcludedFolderMet(L"c:\\a\\.git\\");
    NoteExcludedFolderMet(L"d:\\b\\.git\\");
    NoteExcludedFolderMet(L"c:\\a\\node_modules\\");
    // Taking by an entry returns the folders it covers and removes them, so the second call finds
    // nothing.
    EXPECT_EQ((Entries{L"c:\\a\\.git\\", L"d:\\b\\.git\\"}), TakeFoldersMetBy(L".git"));
    EXPECT_TRUE(TakeFoldersMetBy(L".git").empty());
    // Only node_modules is still held under c:\a\, because the .git folder there was already
    // taken.
    EXPECT_EQ((Entries{L"c:\\a\\node_modules\\"}), TakeFoldersMetBy(L"c:\\a\\"));
}

TEST(ExcludedFolders, TheCurrentListIsWhatIsExcluded) {
    SetCurrentExcludedFolders(std::make_shared<const ExcludedFolders>(Entries{L"node_modules"}));
    EXPECT_TRUE(IsExcludedFolder(L"c:\\x\\node_modules\\a.js"));
    // Setting nullptr leaves no current list, and then no folder is excluded.
    SetCurrentExcludedFolders(nullptr);
    EXPECT_FALSE(IsExcludedFolder(L"c:\\x\\node_modules\\a.js"));
}

using ExcludedFolderList = ReportFixture;

TEST_F(ExcludedFolderList, AddAndRemoveWriteTheSettingAndSendARecordEach) {
    EXPECT_TRUE(ReadExcludedFolderEntries().empty());
    // A return of 0 means the entry was added. The setting and the report record keep the trimmed
    // spelling as typed, not its normalized form.
    EXPECT_EQ(0, AddExcludedFolder(L" D:\\Archive "));
    EXPECT_EQ(std::string(kHead) + "Type=ExcludedFoldersChanged&Action=Add&Folder=D:\\Archive\n", OneRecord());
    EXPECT_EQ(0, AddExcludedFolder(L"节点"));
    EXPECT_EQ(std::string(kHead) + "Type=ExcludedFoldersChanged&Action=Add&Folder=" + WideToUtf8(L"节点") + "\n",
              OneRecord());
    EXPECT_EQ(L"D:\\Archive|节点", ReadSettingString(L"exclude_folders", L""));

    // 1 means the entry is already present once normalized. -1 means it is empty or holds the |
    // separator. On removal, 1 means the entry was not found.
    EXPECT_EQ(1, AddExcludedFolder(L"d:\\archive\\"));
    EXPECT_EQ(-1, AddExcludedFolder(L"  "));
    EXPECT_EQ(-1, AddExcludedFolder(L"a|b"));
    EXPECT_EQ(1, RemoveExcludedFolder(L".git"));
    // Calls that change nothing send no record.
    EXPECT_TRUE(Records(1, 300).empty());

    // The remove matches by normalized form, but the record names the stored spelling D:\Archive.
    EXPECT_EQ(0, RemoveExcludedFolder(L"d:/ARCHIVE"));
    EXPECT_EQ(std::string(kHead) + "Type=ExcludedFoldersChanged&Action=Remove&Folder=D:\\Archive\n", OneRecord());
    EXPECT_EQ((Entries{L"节点"}), ReadExcludedFolderEntries());
}

}  // namespace
