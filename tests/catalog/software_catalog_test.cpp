/*
 * Exercises CSoftwareCatalog on its own: each test feeds shortcut items, as a target path and a
 * display name, to Rebuild, then reads back what was kept through TakeEntries, TakeFolders and
 * IsCatalogued, or reads the process snapshot through IsRunning. The fixture gives the catalogue a
 * fixed lower-case Windows folder prefix and a rules store of its own. Rule files written into the
 * scratch data folder therefore reach the catalogue only after an explicit Load call. EntryPaths
 * keeps only kShortcutScore rows, so entries the catalogue adds by itself stay out of path
 * comparisons.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/software_catalog.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

class Catalog : public ::testing::Test {
protected:
    // Rebuild takes the deque by reference and empties it, and every test checks that through this
    // wrapper.
    int Rebuild(std::deque<ShortcutItem> items) {
        int result = catalog_.Rebuild(items);
        EXPECT_TRUE(items.empty());
        return result;
    }
    // TakeEntries hands over the collected rows. Filtering on kShortcutScore hides the system-tool
    // rows that Rebuild adds without any shortcut (see EntriesStartWithSystemTools).
    std::vector<std::wstring> EntryPaths() {
        std::vector<SoftwareEntry> entries;
        catalog_.TakeEntries(entries);
        std::vector<std::wstring> paths;
        for (const SoftwareEntry& e : entries) {
            if (e.score == kShortcutScore) paths.push_back(e.path);
        }
        return paths;
    }

    ScratchDataFolder data_;
    CSoftwareRules rules_;
    // The prefix is lower case and ends in a backslash. The first test shows that a target under
    // it is kept only when it sits directly in system32.
    CSoftwareCatalog catalog_{L"c:\\windows\\", rules_};
};

}  // namespace

// Matching is case-insensitive and anchored at the start of the target: under the prefix,
// subfolders of system32 and syswow64 are dropped too, while the same words deeper in another path
// keep the item.
TEST_F(Catalog, WindowsFolderKeepsOnlySystem32Programs) {
    struct Case {
        const wchar_t* target;
        bool kept;
    } cases[] = {
        {L"C:\\Windows\\System32\\calc.exe", true},
        {L"c:\\windows\\system32\\compmgmt.msc", true},
        {L"c:\\windows\\notepad.exe", false},
        {L"c:\\windows\\regedit.exe", false},
        {L"c:\\windows\\system32\\wbem\\wmic.exe", false},
        {L"c:\\windows\\syswow64\\x.exe", false},
        {L"d:\\apps\\windows\\x.exe", true},
        {L"d:\\c:\\windows\\system32\\x.exe", true},
        {L"c:\\program files\\qq\\qq.exe", true},
    };
    for (const auto& c : cases) {
        // Each case is a fresh Rebuild of one item, so one entry or none is left.
        Rebuild({{c.target, L"name"}});
        EXPECT_EQ(EntryPaths().size(), c.kept ? 1u : 0u) << c.target;
        // IsCatalogued expects a folded path. Dropped targets never enter the lookup, and since
        // every target here differs, hashes kept from earlier cases cannot answer for a later one.
        EXPECT_EQ(catalog_.IsCatalogued(LowerKeepWide(c.target)), c.kept) << c.target;
    }
}

// The rules store starts empty, and the written files take effect only through the two Load calls
// that follow.
TEST_F(Catalog, RulesDropExcludedAndNoUseItems) {
    ASSERT_TRUE(WriteFileBytes(data_.file(L"nouse.json"), R"(["setup", "helper"])"));
    ASSERT_TRUE(WriteFileBytes(data_.file(L"excludepath.json"), R"(["d:\\games\\", "\\temp\\"])"));
    rules_.LoadNoUseWords();
    rules_.LoadExcludePaths();
    Rebuild({
        {L"D:\\Apps\\QQ\\QQ.exe", L"QQ"},
        {L"d:\\apps\\Setup.exe", L"Installer"},          // file name folded before the test
        {L"d:\\apps\\tool.exe", L"Tool Helper"},           // display name
        {L"d:\\apps\\uninst.exe", L"卸载 Foo"},
        {L"D:\\Games\\x.exe", L"X"},
        {L"e:\\x\\temp\\y.exe", L"Y"},
        {L"d:\\apps\\helperless\\ok.exe", L"OK"},        // only names are tested, not folders
    });
    // Kept paths come back folded and in input order. The 卸载 item goes as well, although
    // nouse.json lists only two words: that word counts as no-use with no file listing it (see
    // BrokenFilesLeaveTheStoreAsItWas).
    EXPECT_EQ(EntryPaths(), (std::vector<std::wstring>{L"d:\\apps\\qq\\qq.exe", L"d:\\apps\\helperless\\ok.exe"}));
    std::vector<std::wstring> folders;
    catalog_.TakeFolders(folders);
    // Each kept entry yields its folder, with a trailing backslash, in entry order.
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"d:\\apps\\qq\\", L"d:\\apps\\helperless\\"}));
}

TEST_F(Catalog, RebuildTeachesNamesAndRelations) {
    // Each kept item records its folded display name as the description of its file stem, and a
    // relation from that display name to the stem.
    Rebuild({{L"C:\\Windows\\System32\\calc.exe", L"计算器"}, {L"d:\\qq\\QQ.exe", L"即时通讯QQ"}});
    EXPECT_EQ(rules_.Describe(L"calc"), L"计算器");
    EXPECT_EQ(rules_.Describe(L"qq"), L"即时通讯qq");
    std::set<std::wstring> names;
    // 计算 is not ASCII, so it matches relation keys as a substring. 计算器 contains it, which brings
    // in calc.
    rules_.ExpandKeyword(L"计算", names);
    EXPECT_EQ(names, (std::set<std::wstring>{L"calc", L"计算"}));
    Rebuild({{L"C:\\Windows\\System32\\calc.exe", L"计算器"}, {L"d:\\qq\\QQ.exe", L"即时通讯QQ"}});
    EXPECT_EQ(rules_.RelationCount(), 2u);  // a minute's rebuild adds no copies
}

TEST_F(Catalog, RebuildReplacesEntriesButHashesStay) {
    // The same target twice stays twice, and its folder is listed twice as well.
    Rebuild({{L"d:\\a\\one.exe", L"one"}, {L"d:\\a\\one.exe", L"one"}, {L"d:\\b\\two.exe", L"two"}});
    EXPECT_EQ(EntryPaths().size(), 3u);  // duplicates are kept
    std::vector<std::wstring> folders;
    catalog_.TakeFolders(folders);
    EXPECT_EQ(folders.size(), 3u);
    Rebuild({{L"d:\\b\\two.exe", L"two"}});
    // A second Rebuild replaces the entries completely.
    EXPECT_EQ(EntryPaths(), (std::vector<std::wstring>{L"d:\\b\\two.exe"}));
    // The lookup set only grows: one.exe left the entries with the second Rebuild, yet it is still
    // reported.
    EXPECT_TRUE(catalog_.IsCatalogued(L"d:\\a\\one.exe"));
    EXPECT_FALSE(catalog_.IsCatalogued(L"D:\\A\\ONE.EXE"));  // callers fold
    EXPECT_FALSE(catalog_.IsCatalogued(L"d:\\a\\three.exe"));
    folders.clear();
    catalog_.TakeFolders(folders);
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"d:\\b\\"}));
}

TEST_F(Catalog, EntriesStartWithSystemTools) {
    Rebuild({{L"c:\\windows\\regedit.exe", L"regedit"}, {L"d:\\qq\\qq.exe", L"qq"}});
    std::vector<SoftwareEntry> entries;
    catalog_.TakeEntries(entries);
    ASSERT_FALSE(entries.empty());
    // System tools precede the shortcut rows. The regedit shortcut lies in the Windows folder, not
    // in system32, so it is dropped.
    EXPECT_EQ(entries.front().score, kSystemToolScore);
    EXPECT_EQ(entries.back().path, L"d:\\qq\\qq.exe");
    EXPECT_EQ(entries.back().score, kShortcutScore);
    // A 32-bit program on 64-bit Windows finds it in system32 (SysWOW64); the
    // 64-bit view of this prefix has it in the Windows folder only.
    const std::wstring regedit =
        LowerKeepWide(WindowsFolderPath() + (sizeof(void*) == 4 ? L"\\system32\\regedit.exe" : L"\\regedit.exe"));
    auto it = std::find_if(entries.begin(), entries.end(), [&](const SoftwareEntry& e) { return e.path == regedit; });
    ASSERT_NE(it, entries.end());  // the tool is listed though its shortcut was not
    EXPECT_EQ(it->score, kSystemToolScore);
}

TEST_F(Catalog, RunningNamesFollowTheProcesses) {
    ScratchFolder scratch;
    const std::wstring stem = UniqueName(L"QuendoRun");
    {
        ProbeProcess probe(scratch.file(stem + L".exe"));
        ASSERT_TRUE(probe.running());
        EXPECT_FALSE(catalog_.IsRunning(LowerKeepWide(stem)));  // before the first snapshot
        // IsRunning answers from the last RefreshProcesses snapshot only, which holds folded file
        // stems without the extension.
        catalog_.RefreshProcesses();
        EXPECT_TRUE(catalog_.IsRunning(LowerKeepWide(stem)));
        EXPECT_FALSE(catalog_.IsRunning(stem));
    }
    // The probe is gone once its scope closes, and a new snapshot replaces the old one rather than
    // adding to it.
    catalog_.RefreshProcesses();
    EXPECT_FALSE(catalog_.IsRunning(LowerKeepWide(stem)));
}
