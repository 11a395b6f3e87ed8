// The forgiving search of the names in memory against a plain model of it:
// every visible row matched by the keyword's matchers, none turned away by a
// quick test, then picked and ordered as the search promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/names/name_table.h"

namespace {

struct ModelRow {
    int table;
    int32_t id;
    std::string name;  // folded, as the table keeps it
    std::string path;
    int64_t priority;
    bool hidden;
    uint32_t stored;
};

const char* const kWords[] = {"quarterly", "report", "annual", "budget", "plan", "data",  "backup", "photo",
                              "music",     "tools",  "sdk",    "setup",  "config", "2024", "v2",    "x64",
                              "年度",      "报告",   "会议",   "记录",   "微信",   "工作", "计划",  "照片"};
const char* const kJoints[] = {" ", "_", "-", ".", ""};
const char* const kExtensions[] = {".docx", ".xlsx", ".txt", ""};

// Names of one to four words, some rows hidden, priorities in a few levels
// so that ties are common, and a few far above the rest.
std::vector<ModelRow> MakeRows(size_t count) {
    std::mt19937 random(2024);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<ModelRow> rows;
    for (size_t i = 0; i < count; ++i) {
        std::string name = kWords[pick(std::size(kWords))];
        for (size_t w = pick(4); w > 0; --w) name += std::string(kJoints[pick(std::size(kJoints))]) + kWords[pick(std::size(kWords))];
        name += kExtensions[pick(std::size(kExtensions))];
        int64_t priority = 100000 - static_cast<int64_t>(pick(3));
        if (pick(50) == 0) priority = (int64_t{1} << 32) + 100000;
        rows.push_back(ModelRow{static_cast<int>(i % 5), static_cast<int32_t>(i + 1), FoldAsciiCase(name),
                                "c:\\f" + std::to_string(i % 7) + "\\" + name, priority, pick(9) == 0,
                                static_cast<uint32_t>(i)});
    }
    return rows;
}

bool Before(const ModelRow* a, const ModelRow* b) {
    return a->priority != b->priority ? a->priority > b->priority : a->stored < b->stored;
}

// What Find answers, worked out row by row with the matchers alone.
std::vector<std::tuple<int, int32_t, int>> ModelFind(const std::vector<ModelRow>& rows, const std::string& keyword,
                                                     const FuzzyKeyword& fuzzy, bool showHidden, size_t perTable) {
    const std::string pattern = "%" + FoldAsciiCase(keyword) + "%";
    std::vector<std::vector<const ModelRow*>> literal(5), spelt(5);
    for (const ModelRow& row : rows) {
        if (row.hidden && !showHidden) continue;
        if (LikeMatches(pattern, row.name)) literal[row.table].push_back(&row);
    }
    std::vector<int64_t> above(5, INT64_MIN);
    for (int t = 0; t < 5; ++t) {
        std::sort(literal[t].begin(), literal[t].end(), Before);
        if (literal[t].size() > perTable) literal[t].resize(perTable);
        if (perTable > 0 && literal[t].size() == perTable) above[t] = literal[t].back()->priority;
    }
    auto spell = [&](auto matches) {
        for (const ModelRow& row : rows) {
            if ((row.hidden && !showHidden) || LikeMatches(pattern, row.name)) continue;
            if (row.priority > above[row.table] && matches(row.name)) spelt[row.table].push_back(&row);
        }
    };
    if (fuzzy.forgiving()) spell([&](const std::string& name) { return fuzzy.Grade(name) != MatchGrade::kNone; });
    bool any = false;
    for (int t = 0; t < 5; ++t) any = any || !literal[t].empty() || !spelt[t].empty();
    if (!any && fuzzy.canSlip()) spell([&](const std::string& name) { return fuzzy.Slips(name); });

    std::vector<std::tuple<int, int32_t, int>> hits;
    for (int t = 0; t < 5; ++t) {
        std::sort(spelt[t].begin(), spelt[t].end(), Before);
        if (spelt[t].size() > perTable) spelt[t].resize(perTable);
        struct Pick {
            const ModelRow* row;
            MatchGrade grade;
        };
        std::vector<Pick> picks;
        for (const ModelRow* row : literal[t]) picks.push_back(Pick{row, std::min(fuzzy.LiteralGradeOf(row->name), MatchGrade::kElsewhere)});
        for (const ModelRow* row : spelt[t]) {
            MatchGrade grade = fuzzy.Grade(row->name);
            picks.push_back(Pick{row, grade == MatchGrade::kNone ? MatchGrade::kSlip : grade});
        }
        std::stable_sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) {
            return a.row->priority != b.row->priority ? a.row->priority > b.row->priority : a.grade < b.grade;
        });
        if (picks.size() > perTable) picks.resize(perTable);
        for (const Pick& p : picks) hits.emplace_back(t, p.row->id, static_cast<int>(p.grade));
    }
    return hits;
}

std::vector<std::tuple<int, int32_t, int>> Listed(const std::vector<NameHit>& hits) {
    std::vector<std::tuple<int, int32_t, int>> listed;
    for (const NameHit& h : hits) listed.emplace_back(h.table, h.id, static_cast<int>(h.grade));
    return listed;
}

// Every prefix of each keyword, as typing gives them, and keywords of each
// kind: words in any order, initials, pinyin, slips, wildcards.
std::vector<std::string> Keywords() {
    const char* const typed[] = {"quarterly report", "qr2024", "report 2024", "nd bg", "bakcup data", "budgte plan"};
    const char* const whole[] = {"abp", "ndbg", "2024 年度", "gzjh", "photo 照片", "re_ort", "%port", "x64 setup",
                                 "tools sdk", "wx 记录", "reprot", "pohto", "sdk 2024 v2", "hy", "cfg", "dqr",
                                 "data  backup", "qr20", "2024 qr", "年度 bg"};
    std::vector<std::string> keywords;
    for (const char* k : typed) {
        std::string text = k;
        for (size_t n = 1; n <= text.size(); ++n) keywords.push_back(text.substr(0, n));
    }
    keywords.insert(keywords.end(), std::begin(whole), std::end(whole));
    return keywords;
}

}  // namespace

// Rows in the order made, rows raised after it (read out of order) and rows
// stored after it (read block by block): the search must find what the
// matchers find in each, whatever the settings, hidden rows and the number
// of rows per table.
TEST(ForgivingSearch, AgreesWithThePlainMatchers) {
    std::vector<ModelRow> rows = MakeRows(3000);
    NameTable table;
    std::vector<NameRow> first;
    for (size_t i = 0; i < 2400; ++i) {
        const ModelRow& r = rows[i];
        first.push_back(NameRow{r.table, r.id, r.name, r.path, r.priority, r.hidden});
    }
    table.Add(first);
    table.SettleOrder();
    for (size_t i = 7; i < 2400; i += 97) {
        rows[i].priority += 1;
        table.SetPriority(rows[i].table, rows[i].id, rows[i].priority);
    }
    std::vector<NameRow> later;
    for (size_t i = 2400; i < rows.size(); ++i) {
        const ModelRow& r = rows[i];
        later.push_back(NameRow{r.table, r.id, r.name, r.path, r.priority, r.hidden});
    }
    table.Add(later);

    for (const std::string& keyword : Keywords()) {
        for (int modes = 0; modes < 4; ++modes) {
            FuzzyKeyword fuzzy;
            if (!fuzzy.Prepare(keyword, FuzzyKeyword::Modes{(modes & 1) != 0, (modes & 2) != 0})) continue;
            for (bool showHidden : {false, true}) {
                for (size_t perTable : {size_t{3}, size_t{16}}) {
                    EXPECT_EQ(Listed(table.Find(keyword, false, showHidden, perTable, nullptr, &fuzzy)),
                              ModelFind(rows, keyword, fuzzy, showHidden, perTable))
                        << "\"" << keyword << "\" modes " << modes << " hidden " << showHidden << " per table "
                        << perTable;
                }
            }
        }
    }
}
