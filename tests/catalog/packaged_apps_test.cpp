/*
 * Tests how apps listed by an apps folder are merged with program shortcuts. AppsBeyondShortcuts
 * filters folder items against the shortcuts. The fixture tests go further: they run
 * RefreshPackagedApps, rebuild the software catalogue, insert its entries into the "software"
 * database, and then query it through SearchSoftware, TopSoftware and RaisePriority.
 * FakeAppsFolder lists whatever items a test adds, or fails with its result code. The fixture's
 * scratch folders are members, so they exist before SetUp opens the databases, and TearDown
 * empties the process-wide packaged app list before closing them.
 */
#include "catalog/packaged_apps.h"

#include <gtest/gtest.h>

#include <deque>

#include "catalog/software_catalog.h"
#include "catalog/software_index.h"
#include "catalog/software_search.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/names/name_table.h"
#include "fileindex/store/index_database.h"
#include "launcher/launch_request.h"
#include "online/web_search.h"
#include "shell/settings.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

const wchar_t kCalculatorId[] = L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";
const wchar_t kSettingsId[] = L"windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel";
const wchar_t kTerminalId[] = L"Microsoft.WindowsTerminal_8wekyb3d8bbwe!App";

class FakeAppsFolder : public IAppsFolder {
public:
    // Appends to out rather than replacing it. When result is nonzero it adds nothing and returns
    // that code unchanged.
    int List(std::vector<AppsFolderItem>& out) override {
        if (result != 0) return result;
        out.insert(out.end(), items.begin(), items.end());
        return 0;
    }
    void Add(const std::wstring& name, const std::wstring& id, const std::wstring& target = {}) {
        // The item's path is derived from its id through AppsFolderPath. The target stays empty
        // unless a test gives one.
        items.push_back(AppsFolderItem{name, id, AppsFolderPath(id), target});
    }

    std::vector<AppsFolderItem> items;
    // Set this nonzero to make every later List call fail with it.
    int result = 0;
};

std::vector<std::wstring> Names(const std::vector<PackagedApp>& apps) {
    std::vector<std::wstring> names;
    for (const PackagedApp& app : apps) names.push_back(app.name);
    return names;
}

// The process-wide catalogue and apps over a real "software" database in a
// scratch data folder, as the worker leaves them.
class PackagedApps : public ::testing::Test {
protected:
    void SetUp() override {
        // The extension table is built before the databases are opened that Rebuild and the
        // searches use.
        CFileIndex::Instance().BuildExtensionTable();
        CFileIndex::Instance().OpenDatabases();
    }
    void TearDown() override {
        // Clears the process-wide packaged app list so the next test starts without this test's
        // apps.
        CPackagedApps::Instance().Replace({});
        CFileIndex::Instance().CloseDatabases();
    }

    std::wstring Program(const std::wstring& name) {
        EXPECT_TRUE(WriteEmptyFile(files_.file(name)));
        return files_.file(name);
    }
    // What RebuildSoftwareCatalog and InsertCataloguedSoftware do, with this
    // folder in place of the system's.
    void Rebuild(const std::vector<ShortcutItem>& shortcuts) {
        // Apps are refreshed from folder_ first, then the catalogue is rebuilt from the shortcuts.
        // Its entries are taken and inserted, and only then do searches see both.
        ASSERT_EQ(RefreshPackagedApps(folder_, shortcuts), 0);
        std::deque<ShortcutItem> items(shortcuts.begin(), shortcuts.end());
        CSoftwareCatalog::Instance().Rebuild(items);
        std::vector<SoftwareEntry> entries;
        CSoftwareCatalog::Instance().TakeEntries(entries);
        InsertSoftwareEntries(entries);
    }
    // EXPECT rather than ASSERT, so a failing search is reported and the caller still gets
    // whatever hits were filled.
    static std::vector<SoftwareHit> Search(const std::wstring& keyword) {
        std::vector<SoftwareHit> hits;
        EXPECT_EQ(SearchSoftware(keyword, hits), 0);
        return hits;
    }

    ScratchDataFolder data_;
    ScratchFolder files_;
    FakeAppsFolder folder_;
};

}  // namespace

// Eleven items go in and three come out. Among the rest, several match a shortcut by target, id or
// display name, ignoring letter case and spaces, or repeat an earlier id in other case. Others
// have an empty name, an empty id or an overlong id.
TEST(AppsBeyondShortcuts, KeepsWhatNoShortcutGivesEachIdOnce) {
    const std::wstring player = L"c:\\program files\\player\\player.exe";
    std::vector<ShortcutItem> shortcuts{{player, L"Player"}, {L"c:\\tools\\b.exe", L"Browser", L"Vendor.Browser"}};
    FakeAppsFolder folder;
    folder.Add(L"计算器", kCalculatorId);
    folder.Add(L"Player", L"{6D809377-6AF0-444B-8957-A3773F02200E}\\player\\player.exe", player);  // same target
    folder.Add(L"自述文件", L"{6D809377-6AF0-444B-8957-A3773F02200E}\\player\\readme.txt",
               L"c:\\program files\\player\\readme.txt");  // a shortcut the reader left out
    folder.Add(L"My Browser", L"vendor.browser");           // the shortcut's own id
    folder.Add(L" PLAYER ", L"Vendor.PlayerApp_1a2b3c!App");  // a shortcut's display name
    folder.Add(L"Calculator", L"microsoft.windowscalculator_8wekyb3d8bbwe!app");  // an id met already
    folder.Add(L"", L"Nameless_1a2b3c!App");
    folder.Add(L"No id", L"");
    folder.Add(L"Too long", std::wstring(2000, L'x') + L"!App");
    folder.Add(std::wstring(1000, L'长'), L"Long.Name_1a2b3c!App");
    folder.Add(L"Windows Terminal", kTerminalId);

    std::vector<AppsFolderItem> items;
    ASSERT_EQ(folder.List(items), 0);
    std::vector<PackagedApp> apps = AppsBeyondShortcuts(items, shortcuts);
    // The kept apps keep the folder's order. The 1000-character name comes back cut to its first
    // 260 characters.
    EXPECT_EQ(Names(apps), (std::vector<std::wstring>{L"计算器", std::wstring(260, L'长'), L"Windows Terminal"}));
    ASSERT_FALSE(apps.empty());
    // The id keeps its letter case behind the "shell:AppsFolder\" prefix, and the icon is taken
    // from that same path.
    EXPECT_EQ(apps[0].path, std::wstring(L"shell:AppsFolder\\") + kCalculatorId);
    EXPECT_EQ(apps[0].iconSource, apps[0].path);
}

// The folder's ids come from whatever installed the apps. An id that would
// not reach the launcher as the one item it is (a quote closing it early and
// opening a second item, a line break or NUL cutting the command line) is
// refused; every other id, odd as it may be, reaches it unchanged.
TEST(AppsBeyondShortcuts, IdsReachTheLauncherAsOneItemOrAreRefused) {
    // Refused ids hold a double quote, CR, LF, tab, NUL, 0x7F or 0x85. Kept ids hold spaces, a
    // trailing backslash, &, ^, % and single quotes, none of which may alter the target.
    struct Case {
        std::wstring id;
        bool kept;
    } cases[] = {
        {L"Evil_1a2b\" \"http://x/!App", false},
        {L"Evil_1a2b\"!App", false},
        {L"\"Evil_1a2b!App", false},
        {L"Evil_1a2b!App\"", false},
        {L"Evil_1a2b!App\n\"C:\\x.exe\"", false},
        {L"Evil_1a2b!App\r", false},
        {L"Evil\t1a2b!App", false},
        {std::wstring(L"Evil_1a2b!App\0\" \"x\"", 19), false},
        {L"Evil_1a2b!App\x7f", false},
        {L"Evil_1a2b!App\x85", false},
        {L"Vendor.Some App_1a2b!App", true},
        {L"Vendor.App_1a2b!App\\", true},
        {L"{6D809377-6AF0-444B-8957-A3773F02200E}\\工具\\tool & more^%PATH%.exe", true},
        {L"Vendor.App_1a2b!App 'quoted'", true},
    };
    for (const Case& c : cases) {
        FakeAppsFolder folder;
        folder.Add(L"Some app", c.id);
        std::vector<AppsFolderItem> items;
        ASSERT_EQ(folder.List(items), 0);
        std::vector<PackagedApp> apps = AppsBeyondShortcuts(items, {});
        const std::string shown = testing::PrintToString(c.id);
        ASSERT_EQ(apps.size(), c.kept ? 1u : 0u) << shown;
        if (!c.kept) continue;
        // The kept path is quoted and parsed back as the launcher would parse it. It must come out
        // as one OpenItem whose target is exactly the prefix plus the unchanged id.
        LaunchRequest request = ParseLaunchRequest(QuoteItem(apps[0].path));
        EXPECT_EQ(request.kind, LaunchRequest::Kind::OpenItem) << shown;
        EXPECT_EQ(request.target, L"shell:AppsFolder\\" + c.id) << shown;
    }
}

TEST_F(PackagedApps, AppsAreFoundByNameAndPinyinAndListedOnce) {
    const std::wstring notepad = Program(L"MyNotes.exe");
    folder_.Add(L"计算器", kCalculatorId);
    folder_.Add(L"设置", kSettingsId);
    folder_.Add(L"Windows Terminal", kTerminalId);
    folder_.Add(L"记事本", L"Microsoft.WindowsNotepad_8wekyb3d8bbwe!App");  // the shortcut's name
    // The notepad folder item carries the shortcut's own name, so searches must return the
    // shortcut's program and never the app as well.
    Rebuild({{notepad, L"记事本"}});
    // With pinyin search on, initials ("jsq") and full syllables ("jisuan") both reach the Chinese
    // names.
    WriteSettingInt(L"pinyin_search", 1);

    const std::wstring calculator = std::wstring(L"shell:AppsFolder\\") + kCalculatorId;
    struct Case {
        const wchar_t* keyword;
        std::wstring name;
        std::wstring target;
    } cases[] = {
        {L"计算", L"计算器", calculator},
        {L"jsq", L"计算器", calculator},
        {L"jisuan", L"计算器", calculator},
        {L"sz", L"设置", std::wstring(L"shell:AppsFolder\\") + kSettingsId},
        {L"terminal", L"Windows Terminal", std::wstring(L"shell:AppsFolder\\") + kTerminalId},
        {L"记事", L"记事本", LowerKeepWide(notepad)},
        {L"jsb", L"记事本", LowerKeepWide(notepad)},
    };
    for (const Case& c : cases) {
        std::vector<SoftwareHit> hits = Search(c.keyword);
        // Exactly one hit per keyword shows each app is listed once, however it is matched.
        ASSERT_EQ(hits.size(), 1u) << testing::PrintToString(c.keyword);
        EXPECT_EQ(hits[0].name, c.name);
        EXPECT_EQ(hits[0].target, c.target);
    }
    WriteSettingInt(L"pinyin_search", 0);
    // The same initials find nothing once pinyin search is off.
    EXPECT_TRUE(Search(L"jsq").empty());
    // The rows that keep the counts are hidden from searches by file name.
    CFileIndex& index = CFileIndex::Instance();
    NameTable* names = index.Names(index.Database(L"software"));
    ASSERT_NE(names, nullptr);
    // With its third argument false, Find does not return the row. With it true, the row appears
    // once, its path being the lowercased shell path in UTF-8.
    EXPECT_TRUE(names->Find("windowscalculator", false, false, 16).empty());
    std::vector<NameHit> rows = names->Find("windowscalculator", false, true, 16);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, WideToUtf8(LowerKeepWide(calculator)));
}

TEST_F(PackagedApps, OpensCountAsForOtherProgramsAndOutliveTheList) {
    const std::wstring tool = Program(L"TermTool.exe");
    folder_.Add(L"Windows Terminal", kTerminalId);
    Rebuild({{tool, L"termtool"}});
    const std::wstring terminal = std::wstring(L"shell:AppsFolder\\") + kTerminalId;
    auto targets = [] {
        std::vector<std::wstring> out;
        for (const SoftwareHit& hit : Search(L"term")) out.push_back(hit.target);
        return out;
    };
    // "term" matches both the program and the Terminal app. With no opens counted, the program is
    // listed first.
    ASSERT_EQ(targets().size(), 2u);
    EXPECT_EQ(targets()[0], LowerKeepWide(tool));  // equal bonuses: the program came later

    // One open lifts the app above the program. Two opens of the program then put it back in
    // front, at 2 against 1.
    ASSERT_EQ(RaisePriority(L"software", terminal), 0);
    EXPECT_EQ(targets(), (std::vector<std::wstring>{terminal, LowerKeepWide(tool)}));
    for (int i = 0; i < 2; ++i) ASSERT_EQ(RaisePriority(L"software", LowerKeepWide(tool)), 0);
    EXPECT_EQ(targets(), (std::vector<std::wstring>{LowerKeepWide(tool), terminal}));

    // A later reading stores nothing twice and keeps the count; a folder
    // that cannot be read changes nothing.
    Rebuild({{tool, L"termtool"}});
    // A second rebuild keeps the counts: two more opens take the app to 3 against the program's 2,
    // so it leads again.
    ASSERT_EQ(RaisePriority(L"software", terminal), 0);
    ASSERT_EQ(RaisePriority(L"software", terminal), 0);
    EXPECT_EQ(targets(), (std::vector<std::wstring>{terminal, LowerKeepWide(tool)}));
    folder_.result = -1;
    // A failing folder makes the refresh return -1 and leaves the order as it was.
    EXPECT_EQ(RefreshPackagedApps(folder_, {}), -1);
    EXPECT_EQ(targets(), (std::vector<std::wstring>{terminal, LowerKeepWide(tool)}));

    // The most used programs, shown before anything is typed.
    std::vector<SoftwareHit> top;
    // TopSoftware orders by the same counts with no keyword. The app's hit carries its display
    // name and its case-kept shell path.
    EXPECT_EQ(TopSoftware(2, top), 0);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, L"Windows Terminal");
    EXPECT_EQ(top[0].target, terminal);
    EXPECT_EQ(top[1].target, LowerKeepWide(tool));
}

TEST_F(PackagedApps, WithoutAnAppsFolderTheSearchIsAsBefore) {
    const std::wstring tool = Program(L"calc.exe");
    Rebuild({{tool, L"计算器"}});
    std::vector<SoftwareHit> before = Search(L"计算");
    std::vector<AppsFolderItem> items;
    // Windows before 8, and Wine, have no such folder.
    if (SystemAppsFolder().List(items) != 0) {
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(RefreshPackagedApps(SystemAppsFolder(), {}), -1);
        std::vector<SoftwareHit> after = Search(L"计算");
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].target, before[i].target);
    }
    // An id no list holds and a plain program both get an empty name, and the plain program gets
    // no icon.
    EXPECT_EQ(PackagedAppName(L"shell:AppsFolder\\Unknown_1a2b3c!App"), L"");
    EXPECT_EQ(PackagedAppName(LowerKeepWide(tool)), L"");
    EXPECT_EQ(PackagedAppIcon(LowerKeepWide(tool)), nullptr);
}
