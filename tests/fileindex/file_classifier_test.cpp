/*
 * Tests how the file index splits a path into extension and base name, scores it, and files it
 * under a category or rejects it with -1. The fixture empties the shortcut message channel before
 * and after each test and builds the extension table. Every Classify call therefore reads the same
 * table, and a shortcut message queued by one test cannot be read by another. Most cases go
 * through Run, which folds score and category into one string so the tables of cases can compare a
 * single value.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "infra/message_pump.h"
#include "tests/support/scratch.h"

namespace {

// Pops messages from the shortcut channel until Get stops returning 0. Each message carries a
// wide-character buffer that its reader owns, so each one is freed with delete[].
void DrainShortcuts() {
    PumpMessage m;
    while (CPwMessagePump::Instance()->Get(kShortcutChannel, m) == 0) delete[] reinterpret_cast<wchar_t*>(m.data);
}

class Classifier : public ::testing::Test {
protected:
    void SetUp() override {
        DrainShortcuts();
        index_.BuildExtensionTable();
    }
    void TearDown() override { DrainShortcuts(); }

    // -1, or the score with the category appended as "score category".
    std::wstring Run(const std::wstring& path, bool scanning = false) {
        std::wstring category;
        int32_t score = index_.Classify(path, scanning, category);
        return score < 0 ? L"-1" : std::to_wstring(score) + L" " + category;
    }

    CFileIndex index_;
};

}  // namespace

// The extension comes from the last dot of the last component only, so "archive.tar.gz" keeps
// ".gz" and a dot in the folder "a.b" gives no extension. A name with no dot leaves both parts
// empty, and ".txt" leaves the base name empty. Hyphens, underscores, spaces and full-width
// brackets score 0, while ASCII braces and "!" raise the score.
TEST(SplitAndScore, ExtensionBaseNameAndPunctuationScore) {
    struct Case {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* baseName;
        int32_t score;
    } cases[] = {
        {L"c:\\photos\\{holiday}.jpg", L".jpg", L"{holiday}", 1924444},
        {L"c:\\photos\\holiday.jpg", L".jpg", L"holiday", 0},
        {L"c:\\data\\archive.tar.gz", L".gz", L"archive.tar", 0},
        {L"c:\\data\\readme", L"", L"", 0},
        {L"c:\\a.b\\readme", L"", L"", 0},
        {L"c:/music/x-y_z w.mp3", L".mp3", L"x-y_z w", 0},
        {L"c:\\中文\\（报告）.doc", L".doc", L"（报告）", 0},
        {L"c:\\x\\a!b.txt", L".txt", L"a!b", 33 * 100000 / 6},
        {L"c:\\x\\.txt", L".txt", L"", 0},
    };
    for (const auto& c : cases) {
        std::wstring extension, baseName;
        EXPECT_EQ(CFileIndex::SplitAndScore(c.path, extension, baseName), c.score) << WideToUtf8(c.path);
        EXPECT_EQ(extension, c.extension) << WideToUtf8(c.path);
        EXPECT_EQ(baseName, c.baseName) << WideToUtf8(c.path);
    }
}

// With no separator before the name, the opening brace at position 0 adds nothing, unlike
// "{holiday}" above.
TEST(SplitAndScore, NameWithNothingBeforeItScoresNothingForItsFirstCharacter) {
    std::wstring extension, baseName;
    EXPECT_EQ(CFileIndex::SplitAndScore(L"{a.jpg", extension, baseName), 0);
    EXPECT_EQ(extension, L".jpg");
}

TEST_F(Classifier, ExtensionTableHoldsTheKnownTypes) {
    // The table holds 63 extensions and files .wma under video. .lnk has no entry, because
    // shortcuts are handled apart, as tested below.
    EXPECT_EQ(index_.extensionTable().size(), 63u);
    EXPECT_EQ(index_.extensionTable().at(L".wma"), L"video");
    EXPECT_EQ(index_.extensionTable().at(L".mp3"), L"music");
    EXPECT_EQ(index_.extensionTable().count(L".lnk"), 0u);
}

TEST_F(Classifier, CategoryAndScoreByExtensionAndLists) {
    // The three lists act differently in these cases. Below the first, every file is rejected.
    // Below the second, pictures are rejected, while documents and music pass. Below the third,
    // documents are rejected. Extensions missing from the table, such as .gz, and names without an
    // extension also give -1.
    index_.SetListsForTesting({L"d:\\$recycle.bin"}, {L"c:\\windows\\", L"\\tencent\\qq\\"},
                              {L"c:\\users\\a\\appdata\\local\\temp\\"});
    struct Case {
        const wchar_t* path;
        const wchar_t* result;
    } cases[] = {
        {L"c:\\music\\song.wma", L"0 video"},
        {L"c:\\music\\song.mp3", L"0 music"},
        {L"c:\\users\\a\\desktop\\report.docx", L"0 document"},
        {L"c:\\users\\a\\appdata\\local\\temp\\report.docx", L"-1"},
        {L"c:\\photos\\{holiday}.jpg", L"1924444 picture"},
        {L"c:\\src\\{a}.cpp", L"3146030 other"},
        {L"c:\\data\\archive.tar.gz", L"-1"},
        {L"c:\\data\\readme", L"-1"},
        {L"d:\\$recycle.bin\\s-1-5\\dc1.doc", L"-1"},
        {L"d:\\$recycle.bin\\s-1-5\\dc1.mp3", L"-1"},
        {L"c:\\users\\a\\documents\\tencent\\qq\\x.jpg", L"-1"},
        {L"c:\\users\\a\\documents\\tencent\\qq\\x.doc", L"0 document"},
        {L"c:\\windows\\web\\wall.jpg", L"-1"},
        {L"c:\\windows\\media\\ding.mp3", L"0 music"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.path), c.result) << WideToUtf8(c.path);
}

TEST_F(Classifier, ProgramsBelowWindowsOnlyDirectlyInSystem32) {
    std::wstring windows = LowerKeepWide(WindowsFolderPath()) + L"\\";
    // The case paths are written with c:\windows, so the test stops if this machine's Windows
    // folder is elsewhere.
    ASSERT_EQ(windows, L"c:\\windows\\");
    // Below the Windows folder, programs pass only when they sit directly in system32. The Windows
    // folder itself and deeper system32 folders reject them, and folders outside Windows let them
    // pass.
    struct Case {
        const wchar_t* path;
        const wchar_t* result;
    } cases[] = {
        {L"c:\\windows\\system32\\notepad.exe", L"0 software"},
        {L"c:\\windows\\system32\\calc.exe", L"0 software"},
        {L"c:\\windows\\notepad.exe", L"-1"},
        {L"c:\\windows\\regedit.exe", L"-1"},
        {L"c:\\windows\\system32\\drivers\\x.exe", L"-1"},
        {L"c:\\windows\\system32\\wbem\\wmic.exe", L"-1"},
        {L"c:\\program files\\app\\app.exe", L"0 software"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.path), c.result) << WideToUtf8(c.path);
}

TEST_F(Classifier, SoftwareFoldersAreImportedOnceAndRejectTheirPrograms) {
    std::wstring system = LowerKeepWide(SystemFolderPath()) + L"\\";
    // The two spellings of the QQ folder fold to one lowercase entry. The system folder and the
    // empty string are left out, and the second call appends rather than replaces.
    index_.ImportSoftwareFolders({L"C:\\Program Files\\QQ\\", L"c:\\program files\\qq\\", system, L""});
    index_.ImportSoftwareFolders({L"d:\\tools\\"});
    EXPECT_EQ(index_.softwareFolders(), (std::vector<std::wstring>{L"c:\\program files\\qq\\", L"d:\\tools\\"}));
    // Programs anywhere below a software folder are rejected, but only whole folder names match,
    // so qqmusic is not below qq. Non-program files there are classified as usual.
    EXPECT_EQ(Run(L"c:\\program files\\qq\\qq.exe"), L"-1");
    EXPECT_EQ(Run(L"d:\\tools\\bin\\x.exe"), L"-1");
    EXPECT_EQ(Run(L"c:\\program files\\qqmusic\\qqmusic.exe"), L"0 software");
    EXPECT_EQ(Run(L"c:\\program files\\qq\\readme.txt"), L"0 document");
}

TEST_F(Classifier, ShortcutGoesToTheMonitorOnlyOutsideFullScans) {
    const std::wstring link = L"c:\\users\\a\\desktop\\qq.lnk";
    PumpMessage m;
    // During a full scan, a shortcut is rejected and nothing is posted.
    EXPECT_EQ(Run(link, true), L"-1");
    EXPECT_EQ(CPwMessagePump::Instance()->Get(kShortcutChannel, m), -1);
    // Outside a scan, a shortcut is still rejected, but one message is posted. Its data is a new[]
    // wide buffer holding the path, at least MAX_PATH characters long and owned by whoever reads
    // it.
    EXPECT_EQ(Run(link, false), L"-1");
    ASSERT_EQ(CPwMessagePump::Instance()->Get(kShortcutChannel, m), 0);
    EXPECT_EQ(m.code, kShortcutFoundCode);
    std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(m.data));
    EXPECT_EQ(std::wstring(text.get()), link);
    EXPECT_EQ(text[MAX_PATH - 1], L'\0');
    EXPECT_EQ(CPwMessagePump::Instance()->Get(kShortcutChannel, m), -1);
}

TEST_F(Classifier, LongShortcutPathArrivesWhole) {
    // The 400 characters push the path past MAX_PATH, and the buffer still holds all of it.
    const std::wstring link = L"c:\\" + std::wstring(400, L'长') + L"\\x.lnk";
    EXPECT_EQ(Run(link), L"-1");
    PumpMessage m;
    ASSERT_EQ(CPwMessagePump::Instance()->Get(kShortcutChannel, m), 0);
    std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(m.data));
    EXPECT_EQ(std::wstring(text.get()), link);
}

TEST(RecycleBinFolders, NamesEveryRecycleFolderOfTheRoot) {
    ScratchFolder root;
    // Only the three exact names count, in any letter case. RecycledStuff and MyRecycle only share
    // part of a name.
    for (const wchar_t* name : {L"$Recycle.Bin", L"RECYCLER", L"Recycled", L"RecycledStuff", L"MyRecycle"})
        ::CreateDirectoryW(root.file(name).c_str(), nullptr);
    std::vector<std::wstring> found = CFileIndex::RecycleBinFolders(root.path());
    // The returned order is not fixed, so the list is sorted before comparing. Each entry is the
    // lowercased root path with the lowercased folder name appended.
    std::sort(found.begin(), found.end());
    std::wstring base = LowerKeepWide(root.path());
    EXPECT_EQ(found, (std::vector<std::wstring>{base + L"$recycle.bin", base + L"recycled", base + L"recycler"}));
}

TEST_F(Classifier, SystemListsNameTheUsualFolders) {
    // These lists come from the running machine, so the checks use its real temp folder.
    index_.BuildPictureOtherList();
    index_.BuildDocumentList();
    std::wstring temp = LowerKeepWide(TempFolderPath());
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(Run(temp + L"report.docx"), L"-1");
    EXPECT_EQ(Run(temp + L"x.jpg"), L"-1");
    EXPECT_EQ(Run(L"c:\\users\\a\\documents\\tencent\\qq\\x.jpg"), L"-1");
    EXPECT_EQ(Run(L"c:\\users\\a\\documents\\tencent\\qq\\x.doc"), L"0 document");
    EXPECT_EQ(Run(L"c:\\old\\windows.old\\a.doc"), L"-1");
    EXPECT_EQ(Run(L"c:\\photos\\holiday.jpg"), L"0 picture");
    for (const auto& pattern : index_.pictureOtherList()) EXPECT_FALSE(pattern.empty());
    EXPECT_EQ(index_.pictureOtherList().size(), 10u);
    EXPECT_EQ(index_.documentList().size(), 8u);
}
