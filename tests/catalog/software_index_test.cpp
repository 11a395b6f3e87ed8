/*
 * Runs the catalogue end to end against the real file-index databases. Programs are empty files in
 * a scratch folder, and the catalogue's entries are written to the "software" database with
 * InsertSoftwareEntries. Searches go through SearchSoftwareIn and TopSoftwareIn with the fixture's
 * catalogue, or through the process-wide SearchSoftware and TopSoftware. SetUp builds the
 * extension table and then opens the databases, and TearDown closes them. Opening a program is
 * simulated by RaisePriority, which raises the row's use count. The last two tests drive the
 * shortcut monitor and the worker's steps on the singleton catalogue and rules.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include "catalog/catalog_worker.h"
#include "catalog/shortcut_monitor.h"
#include "catalog/software_catalog.h"
#include "catalog/software_index.h"
#include "catalog/software_ranking.h"
#include "catalog/software_rules.h"
#include "catalog/software_search.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"
#include "fileindex/index_search.h"
#include "infra/message_pump.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

// A real "software" database in a scratch data folder, with real program
// files (the search drops rows whose file is gone).
class SoftwareIndex : public ::testing::Test {
protected:
    void SetUp() override {
        CFileIndex::Instance().BuildExtensionTable();
        CFileIndex::Instance().OpenDatabases();
    }
    void TearDown() override { CFileIndex::Instance().CloseDatabases(); }

    // The file must exist, since the search drops rows whose file is gone. The returned path keeps
    // its case, and tests fold it when they compare.
    std::wstring Program(const std::wstring& name) {
        EXPECT_TRUE(WriteEmptyFile(files_.file(name)));
        return files_.file(name);
    }
    // Rebuild filters the items first. InsertSoftwareEntries then consumes the vector it is given,
    // which the check after it confirms.
    void Catalogue(std::deque<ShortcutItem> items) {
        catalog_.Rebuild(items);
        std::vector<SoftwareEntry> entries;
        catalog_.TakeEntries(entries);
        InsertSoftwareEntries(entries);
        EXPECT_TRUE(entries.empty());
    }
    void Open(const std::wstring& path, int times) {
        // Each call adds one use to the row keyed by the folded path, the same form the rows were
        // inserted with; a nonzero return fails the test at once.
        for (int i = 0; i < times; ++i) ASSERT_EQ(RaisePriority(L"software", LowerKeepWide(path)), 0);
    }
    std::vector<SoftwareHit> Search(const std::wstring& keyword) {
        // The fixture's catalogue and rules are paired with the default lookup, so rows come from
        // the real database.
        SoftwareRanking ranking{catalog_, rules_, DefaultSoftwareRanking().lookup};
        std::vector<SoftwareHit> hits;
        EXPECT_EQ(SearchSoftwareIn(ranking, keyword, hits), 0);
        return hits;
    }
    static std::vector<std::wstring> Targets(const std::vector<SoftwareHit>& hits) {
        std::vector<std::wstring> targets;
        for (const SoftwareHit& hit : hits) targets.push_back(hit.target);
        return targets;
    }

    ScratchDataFolder data_;
    ScratchFolder files_;
    CSoftwareRules rules_;
    CSoftwareCatalog catalog_{L"c:\\windows\\", rules_};
};

}  // namespace

TEST_F(SoftwareIndex, CataloguedProgramsAreFoundByNameAndDisplayName) {
    const std::wstring calc = Program(L"Calc.exe");
    const std::wstring qq = Program(L"QQ.exe");
    Catalogue({{calc, L"计算器"}, {qq, L"即时通讯"}});

    // 计算 reaches calc through the relation Rebuild taught from its display name, and the hit is
    // named by that display name.
    std::vector<SoftwareHit> hits = Search(L"计算");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name, L"计算器");
    EXPECT_EQ(hits[0].target, LowerKeepWide(calc));
    EXPECT_EQ(Targets(Search(L"qq")), (std::vector<std::wstring>{LowerKeepWide(qq)}));
    EXPECT_EQ(Targets(Search(L"即时")), (std::vector<std::wstring>{LowerKeepWide(qq)}));
    EXPECT_TRUE(Search(L"nothing").empty());
}

TEST_F(SoftwareIndex, OpensOutrankBonuses) {
    const std::wstring listed = Program(L"toolbox.exe");
    const std::wstring plain = Program(L"toolkit.exe");
    Catalogue({{listed, L"toolbox"}});
    std::vector<SoftwareEntry> more{{LowerKeepWide(plain), kAppPathScore}};
    InsertSoftwareEntries(more);
    // With no opens, the catalogued program leads because only it has the catalogue bonus.
    EXPECT_EQ(Targets(Search(L"tool")), (std::vector<std::wstring>{LowerKeepWide(listed), LowerKeepWide(plain)}));
    Open(plain, 3);
    Open(listed, 2);
    // Each use is worth 1000 (see BonusesAddUp). Three opens therefore beat two opens plus the 200
    // catalogue bonus.
    EXPECT_EQ(Targets(Search(L"tool")), (std::vector<std::wstring>{LowerKeepWide(plain), LowerKeepWide(listed)}));
}

TEST_F(SoftwareIndex, ShellFoldersJoinProgramHits) {
    std::deque<ShortcutItem> items;
    for (int i = 0; i < 6; ++i) items.push_back({Program(L"控制" + std::to_wstring(i) + L".exe"), L"c"});
    Catalogue(items);
    std::vector<SoftwareHit> hits = Search(L"控制");
    // Six programs plus the shell folder whose name contains the keyword; with six or more program
    // hits the folder lands at index 3.
    ASSERT_EQ(hits.size(), 7u);
    EXPECT_EQ(hits[3].name, L"控制面板");
}

TEST_F(SoftwareIndex, TopSoftwarePrefersCataloguedAndOpened) {
    SoftwareRanking ranking{catalog_, rules_, DefaultSoftwareRanking().lookup};
    std::vector<SoftwareHit> hits;
    // An empty database yields no hits and still returns 0.
    EXPECT_EQ(TopSoftwareIn(ranking, 9, hits), 0);
    EXPECT_TRUE(hits.empty());

    const std::wstring listed = Program(L"listed.exe");
    const std::wstring opened = Program(L"opened.exe");
    const std::wstring other = Program(L"other.exe");
    Catalogue({{listed, L"listed"}});
    std::vector<SoftwareEntry> more{{LowerKeepWide(opened), kAppPathScore}, {LowerKeepWide(other), kAppPathScore}};
    InsertSoftwareEntries(more);
    Open(opened, 1);
    EXPECT_EQ(TopSoftwareIn(ranking, 2, hits), 0);
    // One open, worth 1000, outranks the 200 catalogue bonus, which in turn outranks other.exe
    // with neither; the limit of 2 cuts other.exe.
    EXPECT_EQ(Targets(hits), (std::vector<std::wstring>{LowerKeepWide(opened), LowerKeepWide(listed)}));
}

TEST_F(SoftwareIndex, PublicSearchUsesTheProcessCatalogue) {
    const std::wstring program = Program(L"quendoprobe.exe");
    std::vector<SoftwareEntry> entries{{LowerKeepWide(program), kShortcutScore}};
    InsertSoftwareEntries(entries);
    std::vector<SoftwareHit> hits;
    // Surrounding spaces are trimmed before the lookup, and with no description known the hit is
    // named by its file stem.
    EXPECT_EQ(SearchSoftware(L" quendoprobe ", hits), 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name, L"quendoprobe");
    hits.clear();
    EXPECT_EQ(TopSoftware(9, hits), 0);
    EXPECT_EQ(Targets(hits), (std::vector<std::wstring>{LowerKeepWide(program)}));
}

TEST_F(SoftwareIndex, MonitorInsertsNewShortcutsKeepingUsage) {
    const std::wstring program = Program(L"NewApp.EXE");
    ScratchFolder links;
    ASSERT_TRUE(CreateShortcut(links.file(L"NewApp.lnk"), program));
    auto post = [&] {
        const std::wstring link = links.file(L"NewApp.lnk");
        // The zeroed buffer keeps the copied path terminated. The pointer travels in the message's
        // last argument, and the test never frees it.
        wchar_t* buffer = new wchar_t[260]();
        link.copy(buffer, link.size());
        CPwMessagePump::Instance()->Post(1, kNewShortcutCode, reinterpret_cast<intptr_t>(buffer));
    };
    post();
    // Draining runs the posted notice, which reads the shortcut and inserts its target into the
    // software database.
    EXPECT_EQ(DrainMonitorMessages(), 0);
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    // An unranked lookup on the category; the row is keyed by the folded target path.
    SearchCategoryUnranked(L"newapp", L"software", false, paths, counts);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], LowerKeepWide(program));

    Open(program, 2);
    post();
    DrainMonitorMessages();
    paths.clear();
    counts.clear();
    SearchCategoryUnranked(L"newapp", L"software", false, paths, counts);
    ASSERT_FALSE(counts.empty());
    // A second notice for the same shortcut keeps the use count of 2 rather than resetting it.
    for (int32_t count : counts) EXPECT_EQ(count, 2);
}

// The worker's steps on the process-wide catalogue: a Start-menu shortcut
// becomes a catalogued row of the "software" database.
TEST_F(SoftwareIndex, WorkerStepsCatalogueStartMenuPrograms) {
    const std::wstring program = Program(L"WorkerApp.exe");
    // The folder sits under the user's Start-menu programs folder, where RebuildSoftwareCatalog
    // finds the shortcut; its unique name keeps it apart from real entries.
    OwnedFolder menu(SpecialFolderPath(CSIDL_PROGRAMS) + UniqueName(L"QuendoWorker") + L"\\");
    ASSERT_TRUE(CreateShortcut(menu.path() + L"打开 Worker App.lnk", program));
    CSoftwareCatalog& catalog = CSoftwareCatalog::Instance();
    EXPECT_EQ(RebuildSoftwareCatalog(), 0);
    EXPECT_TRUE(catalog.IsCatalogued(LowerKeepWide(program)));
    // The description comes from the shortcut's name: "打开 Worker App" yields "worker app".
    EXPECT_EQ(CSoftwareRules::Instance().Describe(L"workerapp"), L"worker app");
    EXPECT_EQ(InsertCataloguedSoftware(), 0);
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    SearchCategoryUnranked(L"workerapp", L"software", false, paths, counts);
    EXPECT_EQ(paths, (std::vector<std::wstring>{LowerKeepWide(program)}));
    std::vector<SoftwareHit> hits;
    // A keyword with an inner space still matches, through the description, which holds one.
    SearchSoftware(L"worker a", hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name, L"worker app");

    clock_t last = clock();
    const clock_t recent = last;
    // The catalogue was just rebuilt, so nothing is due and last is left unchanged.
    EXPECT_FALSE(RefreshSoftwareCatalogIfDue(last));
    EXPECT_EQ(last, recent);
    // The worker sleeps until the refresh is due, not past it.
    EXPECT_GT(SoftwareCatalogDueInMs(last), 55000u);
    EXPECT_LE(SoftwareCatalogDueInMs(last), 60001u);
    // A time 61 seconds back is past the 60-second period, so nothing is left to wait.
    EXPECT_EQ(0u, SoftwareCatalogDueInMs(clock() - 61 * CLOCKS_PER_SEC));
    last = clock() - 61 * CLOCKS_PER_SEC;
    // When due, the refresh runs and moves last to the current clock, no earlier than recent.
    EXPECT_TRUE(RefreshSoftwareCatalogIfDue(last));
    EXPECT_GE(last, recent);
    // The refresh also takes a process snapshot, in which the test's own process is found by its
    // folded stem.
    EXPECT_TRUE(catalog.IsRunning(L"catalog_test"));
}
