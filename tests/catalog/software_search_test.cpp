/*
 * Tests the ranking behind SearchSoftwareIn, ScoreMatches and TopSoftwareIn with a lookup built
 * from the in-memory table rows_. Each call of ranking() returns a SoftwareRanking whose lookup
 * records every query in queries_ and answers with the rows stored under exactly that text. When
 * the caller passes a grades vector and pinyin_ is set, the lookup also returns byReadings rows
 * and logs the query in pinyinQueries_. A real catalogue and rules store supply the catalogue,
 * running and launched bonuses, the relations and the descriptions. The tests fix query order,
 * score arithmetic, tie order, de-duplication and where the shell folder sits among the hits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "catalog/software_catalog.h"
#include "catalog/software_ranking.h"
#include "catalog/software_rules.h"
#include "catalog/software_search.h"
#include "catalog/sysinfo/text.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

// One answer of the lookup: the path to return, its use count, and whether only pinyin matching
// returns it.
struct Row {
    std::wstring path;
    int32_t uses = 0;
    bool byReadings = false;  // found only when the lookup matches pinyin too
};

// Rows the "software" database would answer, by query text.
class Ranking : public ::testing::Test {
protected:
    // Built fresh on each call, so the lookup reads the current pinyin_ and fuzzy_ values. It
    // captures this and reads rows_ at query time, so rows changed after the ranking is built
    // still show.
    SoftwareRanking ranking() {
        return SoftwareRanking{catalog_, rules_,
                               [this](const std::wstring& name, bool prefix, std::vector<std::wstring>& paths,
                                      std::vector<int32_t>& counts, std::vector<char>* grades) {
                                   queries_.emplace_back(name, prefix);
                                   // Pinyin rows come back only when the caller passes grades and
                                   // pinyin_ is on, and the same condition logs the query as a
                                   // pinyin one.
                                   bool spell = grades && pinyin_;
                                   if (spell) pinyinQueries_.push_back(name);
                                   for (const Row& row : rows_[name]) {
                                       if (row.byReadings && !spell) continue;
                                       paths.push_back(row.path);
                                       counts.push_back(row.uses);
                                       // The grades run parallel to paths and counts, one per row
                                       // returned.
                                       if (grades)
                                           grades->push_back(static_cast<char>(row.byReadings ? MatchGrade::kPinyin
                                                                                              : MatchGrade::kElsewhere));
                                   }
                                   return 0;
                               },
                               pinyin_, fuzzy_};
    }
    std::vector<SoftwareHit> Search(const std::wstring& keyword) {
        std::vector<SoftwareHit> hits;
        EXPECT_EQ(SearchSoftwareIn(ranking(), keyword, hits), 0);
        return hits;
    }
    std::vector<std::wstring> SearchTargets(const std::wstring& keyword) {
        std::vector<std::wstring> targets;
        for (const SoftwareHit& hit : Search(keyword)) targets.push_back(hit.target);
        return targets;
    }
    // Catalogues one path under its file stem as display name, which earns it the catalogue bonus.
    void Catalogue(const std::wstring& path) {
        std::deque<ShortcutItem> items{{path, PathStemForTest(path)}};
        catalog_.Rebuild(items);
    }
    // "d:\c\listed.exe" gives "listed". Without a backslash or a dot, rfind returns npos, and the
    // substr calls then keep the whole name.
    static std::wstring PathStemForTest(const std::wstring& path) {
        std::wstring name = path.substr(path.rfind(L'\\') + 1);
        return name.substr(0, name.rfind(L'.'));
    }

    ScratchDataFolder data_;
    CSoftwareRules rules_;
    CSoftwareCatalog catalog_{L"c:\\windows\\", rules_};
    std::map<std::wstring, std::vector<Row>> rows_;
    std::vector<std::pair<std::wstring, bool>> queries_;
    std::vector<std::wstring> pinyinQueries_;
    bool pinyin_ = false;
    bool fuzzy_ = false;
};

}  // namespace

TEST_F(Ranking, SpacesOnlyKeywordFindsNothing) {
    rows_[L""] = {{L"d:\\a.exe"}};
    std::vector<SoftwareHit> hits{{L"kept", L"kept"}};
    // A blank keyword returns 0 without querying the lookup or clearing hits, so the row stored
    // under the empty text is never reached.
    EXPECT_EQ(SearchSoftwareIn(ranking(), L"   ", hits), 0);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_TRUE(queries_.empty());
}

TEST_F(Ranking, ShortAsciiNamesAreMatchedAsPrefixes) {
    rules_.AddRelation(L"聊天", L"qq");
    rules_.AddRelation(L"聊天", L"a聊");
    Search(L"聊");
    Search(L"qqg");
    Search(L"q");
    // Names are queried in set order. The relation names a聊 and qq go as prefixes, the typed 聊 and
    // qqg go exactly, and the one-letter q goes as a prefix.
    EXPECT_EQ(queries_, (std::vector<std::pair<std::wstring, bool>>{
                            {L"a聊", true}, {L"qq", true}, {L"聊", false}, {L"qqg", false}, {L"q", true}}));
}

TEST_F(Ranking, BonusesAddUp) {
    ScratchFolder scratch;
    const std::wstring running = UniqueName(L"quendorun");
    ProbeProcess probe(scratch.file(running + L".exe"));
    ASSERT_TRUE(probe.running());
    catalog_.RefreshProcesses();
    const std::wstring launched = UniqueName(L"quendolaunch");
    // A UserAssist Count key under a unique subkey holds one value for the launched program, and
    // LoadLaunchedNames picks that value up.
    OwnedKey count(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\" + UniqueName(L"{Q") +
                       L"}\\Count");
    ASSERT_TRUE(count.SetText(DecodeUserAssistName(launched + L".exe").c_str(), L""));
    rules_.LoadLaunchedNames();
    Catalogue(L"d:\\c\\listed.exe");

    struct Case {
        std::wstring path;
        int32_t uses;
        bool keyword;
        int64_t score;
    } cases[] = {
        {L"d:\\x\\plain.exe", 0, false, 0},
        {L"d:\\x\\plain.exe", 0, true, 200},
        {L"d:\\c\\listed.exe", 0, false, 200},
        {L"d:\\x\\" + running + L".exe", 0, false, 200},
        {L"d:\\x\\" + launched + L".exe", 0, false, 100},
        {L"d:\\x\\plain.exe", 3, false, 3000},
        {L"d:\\x\\plain.exe", 2147483647, false, 2147483647000},
    };
    for (const auto& c : cases) {
        rows_[L"name"] = {{c.path, c.uses}};
        ScoreMap map;
        // The last argument marks name as the typed keyword, which adds the keyword bonus.
        ScoreMatches(ranking(), map, L"name", c.keyword);
        ASSERT_EQ(map.size(), 1u);
        // ScoreMap is keyed by score, so its only key is the row's total. Three uses give 3 × 1000
        // = 3000, and int32 max uses give 2147483647000, which needs the 64-bit key.
        EXPECT_EQ(map.begin()->first, c.score) << c.path;
    }
    ScoreMap map;
    // An empty name scores nothing and still returns 0.
    EXPECT_EQ(ScoreMatches(ranking(), map, L"", true), 0);
    EXPECT_TRUE(map.empty());
}

TEST_F(Ranking, EqualScoresListTheLaterFirst) {
    rows_[L"abc"] = {{L"d:\\a\\first.exe"}, {L"d:\\a\\second.exe"}};
    // Both rows score 200 as the keyword's own rows, and second.exe, added later, leads.
    EXPECT_EQ(SearchTargets(L"abc"), (std::vector<std::wstring>{L"d:\\a\\second.exe", L"d:\\a\\first.exe"}));

    // Through a relation: "abc" is queried before "xyz"; a catalogued row of
    // "abc" ties with the keyword bonus of "xyz".
    rules_.AddRelation(L"xyz", L"abc");
    Catalogue(L"d:\\c\\listed.exe");
    rows_[L"abc"] = {{L"d:\\c\\listed.exe"}};
    rows_[L"xyz"] = {{L"d:\\x\\keyword.exe"}};
    // keyword.exe was scored after listed.exe, so at 200 each it comes first.
    EXPECT_EQ(SearchTargets(L"xyz"), (std::vector<std::wstring>{L"d:\\x\\keyword.exe", L"d:\\c\\listed.exe"}));
}

TEST_F(Ranking, APathFoundTwiceIsListedOnceAtItsBest) {
    rules_.AddRelation(L"xyz", L"abc");
    rows_[L"abc"] = {{L"d:\\both.exe"}, {L"d:\\middle.exe", 0}};
    // Each path keeps its highest score only, so middle.exe, at 0 throughout, falls behind both
    // 200-point rows.
    rows_[L"xyz"] = {{L"d:\\low.exe"}, {L"d:\\both.exe"}};
    // both scores 0 through abc and 200 through xyz, inserted after low.
    EXPECT_EQ(SearchTargets(L"xyz"),
              (std::vector<std::wstring>{L"d:\\both.exe", L"d:\\low.exe", L"d:\\middle.exe"}));
}

TEST_F(Ranking, ShellFoldersGoAfterTheThirdOfSixHits) {
    for (size_t programs : {0u, 5u, 6u, 8u}) {
        rows_[L"控制"].clear();
        for (size_t i = 0; i < programs; ++i)
            rows_[L"控制"].push_back({L"d:\\p" + std::to_wstring(i) + L".exe", static_cast<int32_t>(i)});
        std::vector<SoftwareHit> hits = Search(L"  控制 ");
        ASSERT_EQ(hits.size(), programs + 1);
        // With fewer than six programs the folder is placed last; with six or more it sits at
        // index 3.
        size_t at = programs >= 6 ? 3 : programs;
        EXPECT_EQ(hits[at].name, L"控制面板") << programs;
        // The shell folder's target is not a file path but starts with this text.
        EXPECT_EQ(hits[at].target.substr(0, 6), L" /N,::");
        if (programs) {
            // Row i has i uses, so the last row added has the most and leads.
            EXPECT_EQ(hits[0].target, L"d:\\p" + std::to_wstring(programs - 1) + L".exe");
        }
    }
}

TEST_F(Ranking, UsageOutweighsEveryBonus) {
    ScratchFolder scratch;
    ProbeProcess probe(scratch.file(L"busy.exe"));
    ASSERT_TRUE(probe.running());
    catalog_.RefreshProcesses();
    OwnedKey count(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\" + UniqueName(L"{Q") +
                       L"}\\Count");
    ASSERT_TRUE(count.SetText(DecodeUserAssistName(L"busy.exe").c_str(), L""));
    rules_.LoadLaunchedNames();
    Catalogue(L"d:\\b\\busy.exe");
    rows_[L"bus"] = {{L"d:\\t\\three.exe", 3}, {L"d:\\b\\busy.exe", 2}};
    // busy.exe carries every bonus: 2 × 1000 plus running 200, launched 100 and catalogue 200
    // makes 2500. three.exe's 3 × 1000 = 3000 still leads, and the keyword bonus is the same for
    // both.
    EXPECT_EQ(SearchTargets(L"bus"), (std::vector<std::wstring>{L"d:\\t\\three.exe", L"d:\\b\\busy.exe"}));
}

// Pinyin: only the typed keyword is matched by its readings, relation keys
// such as a shortcut's display name lead to their programs, and at equal
// scores literal matches come first.
TEST_F(Ranking, PinyinMatchesRankAfterLiteralOnesOfEqualScore) {
    rules_.AddRelation(L"记事本", L"notepad");
    rules_.AddRelation(L"jsbx", L"jsbtool");
    rows_[L"notepad"] = {{L"c:\\w\\notepad.exe"}};
    rows_[L"jsbtool"] = {{L"d:\\t\\jsbtool.exe"}};
    rows_[L"jsb"] = {{L"d:\\a\\jsb.exe"}, {L"d:\\a\\计算表.exe", 0, true}};

    pinyin_ = true;
    // Scores: jsb.exe and 计算表.exe 200 (the keyword's own rows), jsbtool
    // and notepad 0; each pair literal first.
    EXPECT_EQ(SearchTargets(L"jsb"), (std::vector<std::wstring>{L"d:\\a\\jsb.exe", L"d:\\a\\计算表.exe",
                                                                L"d:\\t\\jsbtool.exe", L"c:\\w\\notepad.exe"}));
    // Only the typed keyword is queried with grades; the names reached through relations are
    // queried literally.
    EXPECT_EQ(pinyinQueries_, std::vector<std::wstring>{L"jsb"});

    // Usage still comes first.
    rows_[L"notepad"] = {{L"c:\\w\\notepad.exe", 1}};
    // One use, worth 1000, lifts notepad above the 200-point keyword rows.
    EXPECT_EQ(SearchTargets(L"jsb").front(), L"c:\\w\\notepad.exe");
    rows_[L"notepad"] = {{L"c:\\w\\notepad.exe"}};

    // "pinyin_search" off: literal matches only.
    pinyin_ = false;
    // The byReadings row is skipped, and the key 记事本 no longer leads to notepad.
    EXPECT_EQ(SearchTargets(L"jsb"), (std::vector<std::wstring>{L"d:\\a\\jsb.exe", L"d:\\t\\jsbtool.exe"}));

    // Two letters expand through keys that begin with them, one letter through none.
    pinyin_ = true;
    // sb begins neither relation key, and no row is stored under sb.
    EXPECT_EQ(SearchTargets(L"sb"), std::vector<std::wstring>{});
    // js begins the key jsbx and, by its readings, the key 记事本, so both relations' programs
    // appear; no row is stored under js itself.
    EXPECT_EQ(SearchTargets(L"js"), (std::vector<std::wstring>{L"d:\\t\\jsbtool.exe", L"c:\\w\\notepad.exe"}));
    // One letter expands to itself only, and no row answers j.
    EXPECT_EQ(SearchTargets(L"j"), std::vector<std::wstring>{});
}

TEST_F(Ranking, HitsAreNamedByDescription) {
    rules_.AddDescription(L"calc", L"计算器");
    rows_[L"calc"] = {{L"c:\\windows\\system32\\calc.exe"}, {L"d:\\tools\\calcx.exe"}};
    std::vector<SoftwareHit> hits = Search(L"calc");
    ASSERT_EQ(hits.size(), 2u);
    // Both rows score 200. calcx.exe, added later, comes first, and with no description it is
    // named by its file stem.
    EXPECT_EQ(hits[0].name, L"calcx");
    EXPECT_EQ(hits[1].name, L"计算器");
    EXPECT_EQ(hits[1].target, L"c:\\windows\\system32\\calc.exe");
}

TEST_F(Ranking, TopSoftwareRanksTheWholeDatabase) {
    std::vector<SoftwareHit> hits;
    EXPECT_EQ(TopSoftwareIn(ranking(), 9, hits), 0);
    EXPECT_TRUE(hits.empty());
    // The whole database is read through one exact query for .exe.
    EXPECT_EQ(queries_, (std::vector<std::pair<std::wstring, bool>>{{L".exe", false}}));

    Catalogue(L"d:\\c\\listed.exe");
    rows_[L".exe"] = {{L"d:\\a\\plain.exe"}, {L"d:\\q\\qq.exe"}, {L"d:\\c\\listed.exe"}, {L"d:\\u\\used.exe", 1},
                      {L"d:\\a\\plain.exe"}};
    EXPECT_EQ(TopSoftwareIn(ranking(), 9, hits), 0);
    std::vector<std::wstring> targets;
    for (const SoftwareHit& hit : hits) targets.push_back(hit.target);
    // The use (1000) and then the catalogue bonus (200) lead, and unlike a search, the duplicated
    // plain.exe row appears twice.
    EXPECT_EQ(targets, (std::vector<std::wstring>{L"d:\\u\\used.exe", L"d:\\c\\listed.exe", L"d:\\q\\qq.exe",
                                                  L"d:\\a\\plain.exe", L"d:\\a\\plain.exe"}));
    hits.clear();
    TopSoftwareIn(ranking(), 2, hits);
    // The limit of 2 cuts the list to two hits.
    EXPECT_EQ(hits.size(), 2u);
}

// The worker rebuilds and reloads while the window thread searches: the two
// locks are always taken catalogue first, so nothing may block for good.
TEST_F(Ranking, SearchesRunBesideRebuildsAndReloads) {
    ASSERT_TRUE(WriteFileBytes(data_.file(L"nouse.json"), R"(["helper"])"));
    // Fifty rows under app, with uses from 0 to 2.
    for (int i = 0; i < 50; ++i) rows_[L"app"].push_back({L"d:\\apps\\app" + std::to_wstring(i) + L".exe", i % 3});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 100; ++round) {
            std::deque<ShortcutItem> items;
            for (int i = 0; i < 50; ++i)
                items.push_back({L"D:\\Apps\\App" + std::to_wstring(i) + L".exe", L"Application " + std::to_wstring(i)});
            catalog_.Rebuild(items);
            if (round % 10 == 0) rules_.ReloadRules();
            catalog_.RefreshProcesses();
        }
        done = true;
    });
    // One ranking serves every search on this thread while the worker changes the catalogue and
    // rules beneath it.
    SoftwareRanking shared = ranking();
    size_t searches = 0;
    while (!done) {
        std::vector<SoftwareHit> hits;
        SearchSoftwareIn(shared, L"app", hits);
        // The rows come from rows_, so every search sees all fifty whatever state the worker has
        // reached.
        ASSERT_EQ(hits.size(), 50u);
        ++searches;
    }
    worker.join();
    EXPECT_GT(searches, 0u);
    // The worker's rebuilds left the folded paths catalogued.
    EXPECT_TRUE(catalog_.IsCatalogued(L"d:\\apps\\app49.exe"));
}
