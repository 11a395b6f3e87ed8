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
#include "fileindex/names/row_screens.h"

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
std::vector<std::vector<std::string>> Typing() {
    const char* const typed[] = {"quarterly report", "qr2024", "report 2024", "nd bg", "bakcup data", "budgte plan",
                                 "data ", "data backup", "tools sdk", "x64 setup", "sdk 2024 v2", "gzjh", "年度 bg",
                                 "wx 记录"};
    const char* const whole[] = {"abp", "ndbg", "2024 年度", "photo 照片", "re_ort", "%port", "reprot", "pohto", "hy",
                                 "cfg", "dqr", "data  backup", "qr20", "2024 qr"};
    std::vector<std::vector<std::string>> typing;
    for (const char* k : typed) {
        std::string text = k;
        typing.emplace_back();
        for (size_t n = 1; n <= text.size(); ++n) {
            // Typing gives whole characters.
            if (n == text.size() || (static_cast<unsigned char>(text[n]) & 0xC0) != 0x80)
                typing.back().push_back(text.substr(0, n));
        }
    }
    for (const char* k : whole) typing.push_back({k});
    return typing;
}

// A write between two keystrokes: the rows that `keyword` matches in any
// way, slips too, are hidden or shown again and one of them is raised, and
// the rows are put in order again.
void Write(NameTable& table, std::vector<ModelRow>& rows, const std::string& keyword) {
    FuzzyKeyword fuzzy;
    if (!fuzzy.Prepare(keyword, FuzzyKeyword::Modes{true, true})) return;
    const std::string pattern = "%" + FoldAsciiCase(keyword) + "%";
    bool raised = false;
    for (ModelRow& row : rows) {
        if (!LikeMatches(pattern, row.name) && fuzzy.Grade(row.name) == MatchGrade::kNone && !fuzzy.Slips(row.name))
            continue;
        row.hidden = !row.hidden;
        table.SetHidden(row.table, row.id, row.hidden);
        if (raised) continue;
        row.priority += 2;
        table.SetPriority(row.table, row.id, row.priority);
        raised = true;
    }
    table.SettleOrder();
}

// Rows in the order made, rows raised after it (read out of order) and rows
// stored after it (read block by block): the search must find what the
// matchers find in each, whatever the settings, hidden rows and the number
// of rows per table, and so must a keyword typed on from the last one,
// after a write as well, and a keyword asked again as its letters are taken
// back and typed anew. So it must when helper threads share the readings,
// in stretches short enough that tables fill up within and between them.
void ExpectModelAnswers(RowScreens* screens) {
    std::vector<ModelRow> rows = MakeRows(3000);
    NameTable table;
    table.ShareReadingsWith(screens);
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

    // Each keyword typed on from the one before, with the same settings;
    // before the last keystroke, a write. Then every letter taken back (each
    // keyword asked before that write) and typed again, once as they were
    // asked last and once after another write.
    for (int modes = 0; modes < 4; ++modes) {
        for (bool showHidden : {false, true}) {
            for (size_t perTable : {size_t{3}, size_t{16}}) {
                for (const std::vector<std::string>& typed : Typing()) {
                    std::vector<size_t> order;
                    for (size_t n = 0; n < typed.size(); ++n) order.push_back(n);
                    for (size_t n = typed.size() - 1; typed.size() > 1 && n-- > 0;) order.push_back(n);
                    for (int again = 0; again < 2; ++again) {
                        for (size_t n = 1; typed.size() > 1 && n < typed.size(); ++n) order.push_back(n);
                    }
                    for (size_t step = 0; step < order.size(); ++step) {
                        size_t n = order[step];
                        if ((step + 1 == typed.size() || step + 1 == 3 * typed.size() - 1) && n > 0)
                            Write(table, rows, typed.back());
                        const std::string& keyword = typed[n];
                        FuzzyKeyword fuzzy;
                        if (!fuzzy.Prepare(keyword, FuzzyKeyword::Modes{(modes & 1) != 0, (modes & 2) != 0})) continue;
                        EXPECT_EQ(Listed(table.Find(keyword, false, showHidden, perTable, nullptr, &fuzzy)),
                                  ModelFind(rows, keyword, fuzzy, showHidden, perTable))
                            << "\"" << keyword << "\" modes " << modes << " hidden " << showHidden << " per table "
                            << perTable << (screens ? " shared" : "");
                    }
                }
            }
        }
    }
}

}  // namespace

TEST(ForgivingSearch, AgreesWithThePlainMatchers) {
    ExpectModelAnswers(nullptr);
    RowScreens shared(2, RowScreens::Stretches{37, 13});
    ExpectModelAnswers(&shared);
}
