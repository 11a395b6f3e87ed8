#include <windows.h>

#include <algorithm>
#include <random>

#include "catalog/sysinfo/text.h"
#include "fileindex/index_search.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/names/name_table.h"
#include "fileindex/names/pinyin_match.h"
#include "shell/client_info.h"
#include "shell/settings.h"
#include "tests/fileindex/index_fixture.h"

namespace {

std::vector<std::wstring> Names(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> names;
    for (const auto& p : paths) names.push_back(p.substr(p.find_last_of(L'\\') + 1));
    return names;
}

class PinyinSearch : public IndexFixture {
protected:
    // The files, stored in this order with equal scores.
    void Store(const std::vector<std::wstring>& names, const std::vector<int>* hidden = nullptr) {
        std::vector<std::wstring> paths;
        for (const auto& n : names) paths.push_back(MakeFile(n));
        Insert(L"document", paths, hidden);
    }
    std::vector<std::wstring> Search(const std::wstring& keyword) {
        std::vector<std::wstring> paths;
        EXPECT_EQ(SearchCategory(keyword, L"document", paths), 0);
        return Names(paths);
    }
};

}  // namespace

TEST_F(PinyinSearch, KeywordsFindChineseNamesByTheirReadings) {
    Store({L"年度报告.docx", L"会议纪要.txt", L"重庆旅游.doc", L"文档2010.doc", L"annual report.docx", L"QQ音乐.lnk"});
    struct Case {
        const wchar_t* keyword;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"ndbg", {L"年度报告.docx"}},
        {L"NianDuBaoGao", {L"年度报告.docx"}},
        {L"huiyi", {L"会议纪要.txt"}},
        {L"cqly", {L"重庆旅游.doc"}},
        {L"zqly", {L"重庆旅游.doc"}},
        {L"wd2010", {L"文档2010.doc"}},
        {L"qqyy", {L"qq音乐.lnk"}},
        {L"report", {L"annual report.docx"}},
        {L"n", {L"年度报告.docx"}},  // one letter: from the first character only
        {L"d", {}},
        {L"ndgb", {}},
        {L"年度", {L"年度报告.docx"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Search(c.keyword), c.names) << WideToUtf8(c.keyword);

    WriteSettingInt(L"pinyin_search", 0);
    EXPECT_EQ(Search(L"ndbg"), std::vector<std::wstring>{});
    EXPECT_EQ(Search(L"report"), std::vector<std::wstring>{L"annual report.docx"});
    WriteSettingInt(L"pinyin_search", 1);
    EXPECT_EQ(Search(L"ndbg"), std::vector<std::wstring>{L"年度报告.docx"});
}

// At equal rank the name holding the typed text comes first, whether it was
// stored before or after the other; usage still outranks it.
TEST_F(PinyinSearch, LiteralMatchesComeFirstAtEqualRank) {
    Store({L"ndb.txt", L"年度报告.docx", L"会议纪要.txt", L"hyjy.txt"});
    EXPECT_EQ(Search(L"ndb"), (std::vector<std::wstring>{L"ndb.txt", L"年度报告.docx"}));
    EXPECT_EQ(Search(L"hyjy"), (std::vector<std::wstring>{L"hyjy.txt", L"会议纪要.txt"}));
    ASSERT_EQ(RaisePriority(L"document", LowerKeepWide(files_.path() + L"年度报告.docx")), 0);
    EXPECT_EQ(Search(L"ndb"), (std::vector<std::wstring>{L"年度报告.docx", L"ndb.txt"}));
}

// Literal and pinyin matches share the sixteen rows of a table: at equal
// priority the literal ones fill it first.
TEST_F(PinyinSearch, LiteralAndPinyinMatchesShareTheRowsOfATable) {
    std::deque<PendingEntry> entries;
    for (int i = 0; i < 20; ++i) entries.push_back({MakeFile(L"年度报告" + std::to_wstring(i) + L".docx"), 0});
    for (int i = 0; i < 10; ++i) entries.push_back({MakeFile(L"ndb" + std::to_wstring(i) + L".txt"), 0});
    int32_t counter = 0;
    InsertRecords(db(L"document"), entries, nullptr, counter);
    std::vector<std::wstring> paths;
    std::vector<int32_t> usage;
    std::vector<char> literal;
    ASSERT_EQ(SearchIndex(db(L"document"), L"ndb", true, false, paths, usage, &literal), 0);
    ASSERT_EQ(paths.size(), 16u);
    ASSERT_EQ(literal.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        bool isLiteral = Names(paths)[i].rfind(L"ndb", 0) == 0;
        EXPECT_EQ(i < 10, isLiteral) << i;
        EXPECT_EQ(isLiteral, literal[i] == 1) << i;
    }
    // Without the flags asked for, the search stays literal.
    paths.clear();
    usage.clear();
    ASSERT_EQ(SearchIndex(db(L"document"), L"ndb", true, false, paths, usage), 0);
    EXPECT_EQ(paths.size(), 10u);
}

TEST_F(PinyinSearch, HiddenRowsOnlyWithTheSetting) {
    std::vector<int> hidden{0, 1};
    Store({L"年度报告.docx", L"年度总结.docx"}, &hidden);
    EXPECT_EQ(Search(L"nd"), std::vector<std::wstring>{L"年度报告.docx"});
    ClientInfo::Instance().showHiddenFiles = 1;
    EXPECT_EQ(Search(L"nd").size(), 2u);
    ClientInfo::Instance().showHiddenFiles = 0;
}

// The names in memory match pinyin only when asked, never a removed row.
TEST_F(PinyinSearch, NamesInMemoryFindPinyinOnlyWhenAsked) {
    NameTable table;
    table.Load(db(L"document"));
    table.Add({NameRow{0, 1, "年度报告.docx", "c:\\d\\年度报告.docx", 5, false},
               NameRow{0, 2, "ndb.txt", "c:\\d\\ndb.txt", 5, false},
               NameRow{1, 3, "年度报告.docx", "c:\\e\\年度报告.docx", 9, false}});
    PinyinKeyword k;
    ASSERT_TRUE(k.Prepare("ndb"));
    std::vector<NameHit> hits = table.Find("ndb", false, true, 16, &k);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].path, "c:\\d\\ndb.txt");
    EXPECT_TRUE(hits[0].literal);
    EXPECT_EQ(hits[1].path, "c:\\d\\年度报告.docx");
    EXPECT_FALSE(hits[1].literal);
    EXPECT_EQ(hits[2].table, 1);
    table.Remove(0, 1);
    EXPECT_EQ(table.Find("ndb", false, true, 16, &k).size(), 2u);
    EXPECT_EQ(table.Find("ndb", false, true, 16).size(), 1u);
}

namespace {

struct Pick {
    int table;
    int32_t id;
    bool literal;
    bool operator==(const Pick& o) const { return table == o.table && id == o.id && literal == o.literal; }
};

// Every row matched in full, ranked per table as the search ranks: priority
// first, literal before pinyin-only at equal priority, then the row stored
// first; sixteen a table.
std::vector<Pick> RankedInFull(const std::vector<NameRow>& rows, const std::string& keyword, bool prefix,
                               bool showHidden, const PinyinKeyword& pinyin) {
    std::string pattern = FoldAsciiCase(prefix ? keyword + "%" : "%" + keyword + "%");
    std::vector<Pick> picks;
    for (int t = 0; t < 5; ++t) {
        std::vector<std::pair<size_t, bool>> found;  // row, literal
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].table != t || (rows[i].hidden && !showHidden)) continue;
            if (LikeMatches(pattern, FoldAsciiCase(rows[i].name))) found.emplace_back(i, true);
            else if (pinyin.Matches(FoldAsciiCase(rows[i].name), prefix)) found.emplace_back(i, false);
        }
        std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
            if (rows[a.first].priority != rows[b.first].priority) return rows[a.first].priority > rows[b.first].priority;
            return a.second && !b.second;
        });
        for (size_t k = 0; k < found.size() && k < 16; ++k)
            picks.push_back(Pick{t, rows[found[k].first].id, found[k].second});
    }
    return picks;
}

}  // namespace

// However literal and pinyin matches fall across the tables and their
// priorities (ties, usage counts beyond 32 bits, hidden rows), the rows
// picked are those of ranking every match in full: before the rows are put
// in order of priority, once they are, and with rows stored, raised and
// removed since.
TEST(PinyinPicks, AgreeWithRankingEveryMatchInFull) {
    const std::vector<std::string> words = {"年度", "报告", "会议", "纪要", "重庆", "长城", "音乐", "nd", "report",
                                            "hy", "_", "2010", "bg", "jy", "Data", "数据", "ndbg"};
    const int64_t use = int64_t{1} << 32;
    const std::vector<int64_t> priorities = {100000, 100000, 99990, 99000, 120000, 100000 + use, 100000 + 3 * use};
    std::mt19937 random(5);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<NameRow> rows;
    for (int32_t id = 1; id <= 9000; ++id) {
        std::string name;
        for (size_t parts = 1 + pick(3); parts > 0; --parts) name += words[pick(words.size())];
        name += pick(2) ? ".docx" : ".txt";
        rows.push_back(NameRow{static_cast<int>(pick(5)), id, name, "c:\\d\\" + name, priorities[pick(priorities.size())],
                               pick(6) == 0});
    }
    NameTable table;
    std::vector<NameRow> stored(rows.begin(), rows.begin() + 6000);
    table.Add(stored);
    auto expectAgreement = [&](const char* when) {
        for (const char* keyword : {"n", "nd", "ndbg", "report", "hy", "hyjy", "cq", "zq", "yinyue", "yy", "bg", "data",
                                    "2010", "jy", "ndbgr", "_", "%"}) {
            // A keyword without letters has no readings to match: it stays literal.
            PinyinKeyword pinyin;
            const bool spelt = pinyin.Prepare(keyword);
            const bool prefix = std::string(keyword).size() == 1;
            for (bool showHidden : {false, true}) {
                std::vector<Pick> got;
                for (const NameHit& hit : table.Find(keyword, prefix, showHidden, 16, spelt ? &pinyin : nullptr))
                    got.push_back(Pick{hit.table, hit.id, hit.literal});
                EXPECT_TRUE(got == RankedInFull(stored, keyword, prefix, showHidden, pinyin))
                    << when << ": " << keyword << " hidden " << showHidden;
            }
        }
    };
    expectAgreement("as stored");
    table.SettleOrder();
    expectAgreement("in order");

    std::vector<NameRow> more(rows.begin() + 6000, rows.end());
    table.Add(more);
    stored.insert(stored.end(), more.begin(), more.end());
    for (size_t i = 0; i < 6000; i += 7) {
        stored[i].priority += use;
        table.SetPriority(stored[i].table, stored[i].id, stored[i].priority);
    }
    for (size_t i = 3; i < stored.size(); i += 11) table.Remove(stored[i].table, stored[i].id);
    for (size_t i = stored.size(); i-- > 3;) {
        if ((i - 3) % 11 == 0) stored.erase(stored.begin() + static_cast<ptrdiff_t>(i));
    }
    expectAgreement("stored, raised and removed since");
    table.SettleOrder();
    expectAgreement("in order again");

    // Removing most rows compacts the rest, which keep their order.
    std::vector<NameRow> kept;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (i % 3 == 0) kept.push_back(stored[i]);
        else table.Remove(stored[i].table, stored[i].id);
    }
    stored = kept;
    expectAgreement("after most rows were removed");
}
