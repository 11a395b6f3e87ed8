// The names in memory searched with filter words, against a model: every
// row that the filters keep and whose name holds the other words, each
// table's highest priorities first, among equal ones the row stored first.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/keyword_filters.h"
#include "fileindex/names/name_table.h"
#include "fileindex/names/row_screens.h"

namespace {

// The row together with the order it was stored in, which breaks ties between equal priorities.
struct ModelRow {
    NameRow row;
    uint32_t stored;
};

// The most rows listed per table, both by Find and by the model.
constexpr size_t kPerTable = 16;

// A fixed seed makes the rows the same on every run. Ids are i + 1, so rows[id - 1] finds a row
// again. Tables run 0 to 4, and about one row in eleven is hidden.
std::vector<ModelRow> MakeRows(size_t count, uint32_t seed) {
    const char* folders[] = {"c:\\工作\\", "c:\\工作\\报告\\", "d:\\项目\\", "d:\\项目\\计划\\", "d:\\我的工作\\",
                             "c:\\users\\zhang\\documents\\", "e:\\archive\\2023\\"};
    const char* stems[] = {"报告", "计划", "预算", "会议", "report", "plan", "budget", "notes"};
    const char* exts[] = {".xlsx", ".txt", ".pdf", ".docx", ""};
    std::mt19937 random(seed);
    std::vector<ModelRow> rows;
    for (size_t i = 0; i < count; ++i) {
        std::string name = std::string(stems[random() % 8]) + std::to_string(random() % 50) + exts[random() % 5];
        std::string path = std::string(folders[random() % 7]) + name;
        // Most rows have priority 100000. A quarter of them add k << 32 for k in 0 to 2, so for
        // example k = 2 gives 100000 + 8589934592.
        int64_t priority = 100000 + (random() % 4 == 0 ? static_cast<int64_t>(random() % 3) << 32 : 0);
        rows.push_back(ModelRow{NameRow{static_cast<int>(random() % 5), static_cast<int32_t>(i + 1), name, path,
                                        priority, random() % 11 == 0},
                                static_cast<uint32_t>(i)});
    }
    return rows;
}

using Listed = std::vector<std::tuple<int, int32_t>>;

// For each table, the model skips hidden rows unless they are asked for. It needs the name to hold
// the filter's words as a substring and both filters to keep the row. It then sorts by priority,
// highest first, then by store order, and keeps kPerTable.
Listed Model(const std::vector<ModelRow>& rows, const KeywordFilters& f, bool showHidden) {
    Listed listed;
    for (int t = 0; t < 5; ++t) {
        std::vector<const ModelRow*> kept;
        for (const ModelRow& r : rows) {
            if (r.row.table != t || (r.row.hidden && !showHidden)) continue;
            if (r.row.name.find(f.words()) == std::string::npos) continue;
            if (!f.KeepsExtension(r.row.name) || !f.KeepsPath(r.row.path)) continue;
            kept.push_back(&r);
        }
        std::stable_sort(kept.begin(), kept.end(), [](const ModelRow* a, const ModelRow* b) {
            return a->row.priority != b->row.priority ? a->row.priority > b->row.priority : a->stored < b->stored;
        });
        for (size_t i = 0; i < kept.size() && i < kPerTable; ++i) listed.emplace_back(t, kept[i]->row.id);
    }
    return listed;
}

// Only table and id are compared, so grades play no part in these checks.
Listed Found(const std::vector<NameHit>& hits) {
    Listed listed;
    for (const NameHit& h : hits) listed.emplace_back(h.table, h.id);
    return listed;
}

// Extension filters in both spellings and cases, drives, folder fragments, a drive naming no row,
// and a filter with no words. Every keyword must parse to something non-empty.
const char* const kKeywords[] = {"ext:xlsx 预算", "*.txt 会议",    "项目\\计划",      "ext:pdf;docx",  "d:\\",
                                 "工作\\报告",    "工作\\报 ext:txt", "e:\\ *.xlsx plan", "\\report",      "ext:zip",
                                 "*.TXT REPORT",  "c:\\ 计划",       "x:\\",             "ext:txt 1",
                                 "c:\\工作\\报",   "D:\\项目\\计划\\ ext:pdf", "d:\\项目\\计划\\ \\计划"};

// Rows of an ordered table, rows stored since and rows raised since: every
// way a search reads them, alone and shared with helper threads.
void ExpectModelAnswers(RowScreens* screens) {
    std::vector<ModelRow> rows = MakeRows(6000, 7);
    NameTable table;
    table.ShareReadingsWith(screens);
    std::vector<NameRow> first;
    std::vector<NameRow> later;
    // 4500 rows are stored and put in order. The other 1500 are added after the order is settled,
    // so they are read the other way.
    for (const ModelRow& r : rows) (r.stored < 4500 ? first : later).push_back(r.row);
    table.Add(first);
    table.SettleOrder();
    table.Add(later);
    for (size_t i = 0; i < rows.size(); i += 97) {
        // Adding 5 << 32 puts each 97th row above every priority MakeRows gives, at most 100000 +
        // (2 << 32), so raised rows lead their tables. The model sees the same value.
        rows[i].row.priority += int64_t{5} << 32;
        table.SetPriority(rows[i].row.table, rows[i].row.id, rows[i].row.priority);
    }
    for (const char* keyword : kKeywords) {
        KeywordFilters f = KeywordFilters::Parse(keyword);
        ASSERT_FALSE(f.empty()) << keyword;
        for (bool showHidden : {false, true}) {
            // The search gets no fuzzy keyword and only the filters, so its answer must match the
            // model exactly.
            EXPECT_EQ(Found(table.Find(f.words(), false, showHidden, kPerTable, nullptr, nullptr, &f)),
                      Model(rows, f, showHidden))
                << keyword << " showHidden " << showHidden;
        }
    }
}

TEST(FilteredSearch, KeepsWhatTheFiltersKeepInTheOrderOfPriority) { ExpectModelAnswers(nullptr); }

TEST(FilteredSearch, SharedReadingsKeepTheSameRows) {
    // The same answers are expected when the readings are shared in short stretches.
    RowScreens shared(2, RowScreens::Stretches{37, 13});
    ExpectModelAnswers(&shared);
}

// A filtered keyword and the same words unfiltered, one after the other:
// neither answers from what the other found.
TEST(FilteredSearch, AFilteredSearchIsNoGroundForTheNext) {
    std::vector<ModelRow> rows = MakeRows(3000, 11);
    NameTable table;
    std::vector<NameRow> all;
    for (const ModelRow& r : rows) all.push_back(r.row);
    table.Add(all);
    table.SettleOrder();
    // Both forgiving modes are on, so that spelling slips can also bring in rows.
    const FuzzyKeyword::Modes modes{true, true};
    auto forgiving = [&](const std::string& key, const KeywordFilters* f) {
        FuzzyKeyword fuzzy;
        EXPECT_TRUE(fuzzy.Prepare(key, modes));
        return Found(table.Find(key, false, false, kPerTable, nullptr, &fuzzy, f));
    };
    const Listed plain = forgiving("report", nullptr);
    KeywordFilters f = KeywordFilters::Parse("ext:pdf report");
    const Listed filtered = forgiving("report", &f);
    // Keeping only .pdf must change what "report" finds.
    EXPECT_NE(plain, filtered);
    // Ids are index + 1, so each listed row can be looked up to check its extension.
    for (const auto& [t, id] : filtered) EXPECT_TRUE(f.KeepsExtension(rows[static_cast<size_t>(id - 1)].row.name));
    // Asked again, each search must repeat its own first answer and not the other's.
    EXPECT_EQ(forgiving("report", nullptr), plain);
    EXPECT_EQ(forgiving("report", &f), filtered);
    // Typed on after the filtered search, as after a plain one.
    table.ForgetAnswers();
    forgiving("repor", nullptr);
    const Listed fresh = forgiving("report", nullptr);
    forgiving("repor", &f);
    table.ForgetAnswers();
    EXPECT_EQ(forgiving("report", nullptr), fresh);
}

}  // namespace
