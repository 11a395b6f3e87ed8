// Prints how long the software tab's work takes at sizes beyond what a
// desktop holds: a rebuild from 5000 shortcuts, keyword searches over 20000
// relations with 80 rows per name, and loading rule files of 4 and 8 MB:
// the 8 MB one-word file phase by phase, then each worst shape whole.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "catalog/json_path_map.h"
#include "catalog/json_stream.h"
#include "catalog/software_catalog.h"
#include "catalog/software_ranking.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/text.h"
#include "tests/support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the process so far: on a shared machine the wall clock says
// more about the neighbours than about the load.
double CpuMilliseconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

class Timer {
public:
    Timer() { Restart(); }
    void Restart() {
        start_ = Clock::now();
        cpu_ = CpuMilliseconds();
    }
    // Prints the time since the last print or restart, and starts over.
    void Print(const char* what) {
        std::printf("%s: %.1f ms (%.1f ms of CPU)\n", what, MillisecondsSince(start_), CpuMilliseconds() - cpu_);
        Restart();
    }

private:
    Clock::time_point start_;
    double cpu_ = 0;
};

// Rule files of 8 MB in the shapes that cost the most to load.
std::string WithinLimit(const char* open, const std::function<std::string(int)>& item, const char* close) {
    std::string text = open;
    for (int i = 0;; ++i) {
        const std::string next = (i ? "," : "") + item(i);
        if (text.size() + next.size() + std::strlen(close) > kMaxJsonFileBytes) break;
        text += next;
    }
    return text + close;
}

// Every name distinct: the shape whose names were once compared with all the
// names before them.
std::string OneWord() {
    return WithinLimit("{\"\xD2\xF4\xC0\xD6\":[", [](int i) { return "\"" + std::to_string(i) + "\""; }, "]}");
}

std::string ManyWords() {
    return WithinLimit("{", [](int i) { return "\"kkkkkkkkkkkkkkkkkkkkkkkk" + std::to_string(i) + "\":[\"n" +
                                                  std::to_string(i) + "\"]"; }, "}");
}

std::string FullWords() {
    return WithinLimit("{", [](int i) {
        std::string names;
        for (int j = 0; j < 200; ++j) names += (j ? ",\"n" : "\"n") + std::to_string(j % 100) + "\"";
        return "\"w" + std::to_string(i) + "\":[" + names + "]";
    }, "}");
}

std::string TinyValues() {
    return WithinLimit("{\"\xD2\xF4\xC0\xD6\":[", [](int i) { return std::to_string(i % 10); }, "]}");
}

}  // namespace

int wmain() {
    ScratchDataFolder data;
    CSoftwareRules rules;
    CSoftwareCatalog catalog(L"c:\\windows\\", rules);

    std::deque<ShortcutItem> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back({L"D:\\Program Files\\Vendor" + std::to_wstring(i) + L"\\App" + std::to_wstring(i) + L".exe",
                         L"应用程序 " + std::to_wstring(i)});
    auto start = Clock::now();
    catalog.Rebuild(items);
    std::printf("rebuild, 5000 shortcuts: %.1f ms\n", MillisecondsSince(start));

    for (int i = 0; i < 20000; ++i) rules.AddRelation(L"word" + std::to_wstring(i), L"app" + std::to_wstring(i % 500));
    SoftwareRanking ranking{catalog, rules,
                            [](const std::wstring& name, bool, std::vector<std::wstring>& paths,
                               std::vector<int32_t>& counts, std::vector<char>*) {
                                for (int i = 0; i < 80; ++i) {
                                    paths.push_back(L"d:\\program files\\vendor" + std::to_wstring(i) + L"\\" + name +
                                                    L".exe");
                                    counts.push_back(i % 4);
                                }
                                return 0;
                            },
                            true};
    const wchar_t* keywords[] = {L"word1", L"应用", L"wo", L"word19999"};
    for (const wchar_t* keyword : keywords) {
        std::vector<SoftwareHit> hits;
        start = Clock::now();
        SearchSoftwareIn(ranking, keyword, hits);
        std::printf("search \"%s\": %zu hits in %.1f ms\n", WideToUtf8(keyword).c_str(), hits.size(),
                    MillisecondsSince(start));
    }

    std::string rule = "{";
    for (int i = 0; rule.size() < 4u * 1024u * 1024u; ++i)
        rule += "\"word" + std::to_string(i) + "\": [\"app" + std::to_string(i) + "\", \"tool\"],";
    rule += "\"end\": []}";
    WriteFileBytes(data.file(L"rule.json"), rule);
    start = Clock::now();
    rules.LoadRelations();
    std::printf("rule.json of %zu bytes: %.1f ms, %zu relations\n", rule.size(), MillisecondsSince(start),
                rules.RelationCount());

    // 8 MB in the shapes that cost the most: phase by phase, then the whole
    // load as the window thread does it at start.
    const std::pair<const char*, std::string> shapes[] = {
        {"one word, distinct names", OneWord()},
        {"many words of one name", ManyWords()},
        {"words with 200 names, half repeated", FullWords()},
        {"one word, 4 million one-digit numbers", TinyValues()},
    };
    for (const auto& [shape, bytes] : shapes) {
        std::printf("rule.json of %zu bytes, %s\n", bytes.size(), shape);
        WriteFileBytes(data.file(L"rule.json"), bytes);
        Timer timer;
        JsonDocument document;
        const bool read = ReadJsonDocument(bytes, document);
        timer.Print("  read into nodes");
        std::printf("    %s, %zu nodes, %zu bytes of texts\n", read ? "valid" : "refused", document.nodes.size(),
                    document.texts.size());
        size_t paths = 0;
        FlattenJsonDocument(document, [&paths](std::string_view, std::string_view) { ++paths; });
        timer.Print("  flattened");
        std::printf("    %zu paths\n", paths);
        document = JsonDocument();
        CSoftwareRules fresh;
        timer.Restart();
        fresh.LoadRelations();
        timer.Print("  loaded, all phases");
        std::printf("    %zu relations kept\n", fresh.RelationCount());
    }
    return 0;
}
