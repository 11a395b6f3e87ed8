// Keystroke cost of pinyin matching over 200,000 synthetic names that hold
// Chinese, and the memory per row it needs. Run under the program's platform:
//   pinyin_bench.exe [rows]
// Keywords are typed letter by letter; one-letter keywords are anchored at
// the name's start as the index search does with them. First the matcher
// alone over every name, then the search of the names in memory (sixteen
// rows a table) with and without pinyin, for pinyin and literal keywords.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fileindex/names/name_table.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/names/pinyin_table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pool for five of every six name parts. The longer entries give a single part that covers several
// words.
const char* const kChineseWords[] = {
    "年度", "报告", "会议", "纪要", "重庆", "旅游", "会议纪要", "年度报告", "重庆旅游", "计算器", "记事本", "音乐", "文档", "照片", "视频", "项目",
    "预算", "总结", "合同", "发票", "简历", "学习", "资料", "备份", "安装", "说明", "工作", "家庭", "旅行",
    "论文", "数据", "北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "南京", "西安", "天津", "公司",
    "部门", "财务", "销售", "市场", "人事", "行政", "技术", "产品", "设计", "开发", "测试", "运营", "客户",
    "供应商", "采购", "库存", "订单", "物流", "培训", "考勤", "工资", "绩效", "计划", "方案", "申请", "审批",
    "通知", "公告", "规定", "制度", "流程", "手册", "指南", "教程", "课件", "作业", "考试", "成绩", "毕业",
    "论坛", "会员", "活动", "宣传", "海报", "图片", "截图", "壁纸", "头像", "相册", "婚礼", "生日", "聚会",
    "春节", "国庆", "中秋", "元旦", "周末", "假期", "长城", "故宫", "西湖", "黄山", "泰山", "桂林", "长江",
    "黄河", "电影", "电视剧", "综艺", "动画", "纪录片", "歌曲", "专辑", "演唱会", "钢琴", "吉他", "小说",
    "散文", "诗歌", "历史", "地理", "数学", "语文", "英语", "物理", "化学", "生物", "政治", "经济", "法律",
    "医学", "健康", "饮食", "运动", "篮球", "足球", "游戏", "软件", "系统", "网络", "安全", "备忘录", "日记",
    "随笔", "笔记", "草稿", "最终版", "修改稿", "第一章", "第二章", "附件", "扫描件", "身份证", "合影", "风景",
    "银行", "账单", "保险", "房租", "水电", "快递", "外卖", "超市", "购物", "清单", "新建文件夹", "下载",
};
// Drawn one time in six. Mixed-case entries such as "QQ" and "Win7" reach the names only after
// Name folds them to lower case.
const char* const kLatinWords[] = {"report", "final", "v2", "QQ", "Win7", "backup", "data", "photo", "2010"};
// The empty entry leaves one name in ten with no extension.
const char* const kExtensions[] = {".docx", ".doc", ".txt", ".xls", ".pdf", ".jpg", ".mp3", ".exe", ".lnk", ""};
// Keywords typed letter by letter against the readings. None is longer than eight letters, which
// is the longest length PrintByLength reports.
const char* const kKeywords[] = {"nianduba", "ndbg",     "huiyijiy", "cqly",     "jishiben", "jsb",
                                 "zhongqin", "lvyougl",  "xmjh",     "caiwubao", "wd2010",   "shujuku"};
// Lower case like the folded names, so the literal pass can match them. They show what the pinyin
// pass adds when the keyword is plain text.
const char* const kLiteralKeywords[] = {"report", "backup", "final", "photo", "data", "win7", "2010"};

// Builds one name from 1 to 3 parts, each followed by "_" one time in four. A number from 0 to
// 2999 is added one time in three, then an extension. For example, parts 年度 and report with number
// 12 and ".pdf" give "年度report_12.pdf" when only the second part draws the underscore.
std::string Name(std::mt19937& random) {
    // Uniform in [0, n-1]; every caller passes a nonzero n.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::string name;
    for (size_t parts = 1 + pick(3); parts > 0; --parts) {
        if (pick(6) == 0) {
            name += kLatinWords[pick(std::size(kLatinWords))];
        } else {
            name += kChineseWords[pick(std::size(kChineseWords))];
        }
        if (pick(4) == 0) name += "_";
    }
    if (pick(3) == 0) name += std::to_string(pick(3000));
    name += kExtensions[pick(std::size(kExtensions))];
    // Only ASCII capitals change. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so
    // they pass through untouched.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Takes the vector by value, so sorting leaves the caller's order intact; callers rely on that
// because times line up index by index with the typed prefixes. The index is floor((size-1)·p):
// for 10 values, p 0.5 picks index 4, p 0.95 index 8 and p 1.0 the maximum. Callers skip empty
// vectors.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>((values.size() - 1) * p)];
}

// Every prefix of every keyword, as typed letter by letter.
std::vector<std::string> Typed(const char* const* keywords, size_t count) {
    std::vector<std::string> typed;
    for (size_t k = 0; k < count; ++k) {
        // Stops at the terminating zero. "ndbg" gives "n", "nd", "ndb", "ndbg", so each keyword's
        // prefixes stay together, shortest first, and main relies on that order.
        for (size_t n = 1; keywords[k][n - 1]; ++n) typed.emplace_back(keywords[k], n);
    }
    return typed;
}

// Times are grouped by prefix length through the shared index w. Each typed string must be at most
// kMaxLength long to land in a bucket.
void PrintByLength(const char* label, const std::vector<std::string>& typed, const std::vector<double>& ms) {
    std::vector<double> byLength[PinyinKeyword::kMaxLength + 1];
    for (size_t w = 0; w < typed.size(); ++w) byLength[typed[w].size()].push_back(ms[w]);
    std::printf("%s\n", label);
    for (size_t n = 1; n <= 8; ++n) {
        if (byLength[n].empty()) continue;
        std::printf("  %zu letters: %3zu keystrokes, median %.2f ms, p95 %.2f ms, max %.2f ms\n", n, byLength[n].size(),
                    Percentile(byLength[n], 0.5), Percentile(byLength[n], 0.95), Percentile(byLength[n], 1.0));
    }
}

// The search of the names in memory as a keystroke runs it: the literal
// pass, then with `pinyin` the pass over the readings; best of three.
std::vector<double> SearchTimes(NameTable& table, const std::vector<std::string>& typed, bool pinyin) {
    // The 1e9 ms start is replaced by the first round's time.
    std::vector<double> best(typed.size(), 1e9);
    for (int round = 0; round < 3; ++round) {
        for (size_t w = 0; w < typed.size(); ++w) {
            Clock::time_point t0 = Clock::now();
            PinyinKeyword k;
            // Preparing the keyword is inside the timed span because a keystroke pays for it. With
            // pinyin off, Prepare is not called at all; when it returns false, only the literal
            // pass runs.
            bool spelt = pinyin && k.Prepare(typed[w]);
            // One-letter keywords are passed as anchored at the name's start, as the index search
            // does with them.
            table.Find(typed[w], typed[w].size() == 1, false, 16, spelt ? &k : nullptr);
            best[w] = std::min(best[w], std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    return best;
}

// Loads the same names into a NameTable in chunks, settles their order and reports memory. It then
// times pinyin keywords with pinyin on and literal keywords with pinyin on and off.
void NameSearchFigures(const std::string& names, const std::vector<uint32_t>& starts) {
    NameTable table;
    // Priorities come from their own fixed-seed generator, so runs repeat.
    std::mt19937 random(3);
    std::vector<NameRow> chunk;
    for (size_t i = 0; i < starts.size(); ++i) {
        // Reads up to the zero byte main put after each name.
        std::string name = names.c_str() + starts[i];
        // The first field spreads rows over the values 0 to 4 in order; with 200,000 rows, row
        // 40,000 is the first to get 1. Ids start at 1, and the priority lies in 1..100000.
        chunk.push_back(NameRow{static_cast<int>(i * 5 / starts.size()), static_cast<int32_t>(i + 1), name,
                                "c:\\users\\bench\\" + name, 100000 - static_cast<int64_t>(random() % 100000), false});
        // The flush at the last row adds the partial chunk. 200,000 rows make 48 chunks of 4096
        // and one of 3,392.
        if (chunk.size() == 4096 || i + 1 == starts.size()) {
            table.Add(chunk);
            chunk.clear();
        }
    }
    Clock::time_point t0 = Clock::now();
    // Only the ordering is timed here, and it finishes before any search runs.
    table.SettleOrder();
    double orderMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("names in memory: %zu rows, %.1f bytes per row; putting them in order of priority %.0f ms\n",
                table.rows(), static_cast<double>(table.bytes()) / static_cast<double>(table.rows()), orderMs);
    std::printf("memory per row for pinyin matching in the names: %.1f bytes (the letter mask)\n",
                static_cast<double>(table.pinyinBytes()) / static_cast<double>(table.rows()));
    const std::vector<std::string> spelt = Typed(kKeywords, std::size(kKeywords));
    const std::vector<std::string> literal = Typed(kLiteralKeywords, std::size(kLiteralKeywords));
    PrintByLength("search of the names, pinyin keywords, pinyin on:", spelt, SearchTimes(table, spelt, true));
    std::vector<double> off = SearchTimes(table, literal, false);
    std::vector<double> on = SearchTimes(table, literal, true);
    std::printf("search of the names, literal keywords (%zu keystrokes): pinyin off median %.2f ms, p95 %.2f ms, max "
                "%.2f ms; pinyin on median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                literal.size(), Percentile(off, 0.5), Percentile(off, 0.95), Percentile(off, 1.0), Percentile(on, 0.5),
                Percentile(on, 0.95), Percentile(on, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    // Decimal row count from the first argument; the default is 200,000.
    size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    // Names one after another with a zero byte each, as the index keeps them.
    std::mt19937 random(7);
    std::string names;
    // uint32_t byte offset of each name in `names`.
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < rows; ++i) {
        starts.push_back(static_cast<uint32_t>(names.size()));
        names += Name(random);
        names.push_back('\0');
    }
    Clock::time_point start = Clock::now();
    std::vector<uint16_t> letters(rows);
    size_t withReadings = 0;
    for (size_t i = 0; i < rows; ++i) {
        // A 16-bit letter mask per name; only a nonzero mask counts as having readings.
        letters[i] = ReadingLetters(names.c_str() + starts[i]);
        withReadings += letters[i] != 0;
    }
    double prepareMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    std::printf("rows: %zu, with Chinese readings: %zu, average name %.1f bytes\n", rows, withReadings,
                static_cast<double>(names.size()) / static_cast<double>(rows) - 1);
    std::printf("reading table compiled in: %zu bytes\n", PinyinTableBytes());
    std::printf("letter masks: %.1f bytes a row, %.1f ms to compute\n",
                static_cast<double>(letters.size() * sizeof(uint16_t)) / static_cast<double>(rows), prepareMs);
    PinyinKeyword sample;
    // Prepared only to report the size of a prepared keyword.
    sample.Prepare("nianduba");
    std::printf("memory per keystroke: %zu bytes (the prepared keyword)\n", sample.bytes());

    // Each keystroke is timed in three rounds and counted by its best time,
    // so that another process taking the processor does not count as ours.
    constexpr int kRounds = 3;
    const std::vector<std::string> typedKeywords = Typed(kKeywords, std::size(kKeywords));
    std::vector<double> best(typedKeywords.size(), 1e9);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t w = 0; w < typedKeywords.size(); ++w) {
            const std::string& typed = typedKeywords[w];
            Clock::time_point t0 = Clock::now();
            PinyinKeyword k;
            k.Prepare(typed);
            // Anchored like the search, so hit counts agree with it.
            bool prefix = typed.size() == 1;
            size_t hits = 0;
            for (size_t i = 0; i < rows; ++i) {
                // The mask test goes first, and && skips the full match whenever the mask already
                // rules the name out.
                if (k.MayMatch(letters[i]) && k.Matches(names.c_str() + starts[i], prefix)) ++hits;
            }
            best[w] = std::min(best[w], std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            // A prefix is the whole keyword when the next entry is a one-letter prefix or the list
            // ends. After "ndbg" comes "h", so "ndbg" and its hit count print once, in round 0.
            bool whole = w + 1 == typedKeywords.size() || typedKeywords[w + 1].size() == 1;
            if (round == 0 && whole) std::printf("  %-10s %6zu names\n", typed.c_str(), hits);
        }
    }
    PrintByLength(("the matcher over every name (" + std::to_string(rows) + " rows, best of 3 rounds):").c_str(),
                  typedKeywords, best);
    // Keyword preparation is timed once per prefix, without best-of-three.
    std::vector<double> prepare;
    for (const std::string& typed : typedKeywords) {
        Clock::time_point t0 = Clock::now();
        PinyinKeyword k;
        k.Prepare(typed);
        prepare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("preparing a keyword: median %.3f ms, max %.3f ms\n", Percentile(prepare, 0.5), Percentile(prepare, 1.0));
    NameSearchFigures(names, starts);
    return 0;
}
