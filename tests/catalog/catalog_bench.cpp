// Prints how long the software tab's work takes at sizes beyond what a
// desktop holds: a rebuild from 5000 shortcuts, keyword searches over 20000
// relations with 80 rows per name, and loading a 4 MB rule file.

#include <windows.h>

#include <chrono>
#include <cstdio>

#include "catalog/json_path_map.h"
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

    // 8 MB: one word with every name distinct, the shape whose names were
    // once compared with all the names before them.
    std::string one = "{\"\xD2\xF4\xC0\xD6\": [";
    for (int i = 0; one.size() < kMaxJsonFileBytes - 16; ++i) one += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    one += "]}";
    WriteFileBytes(data.file(L"rule.json"), one);
    start = Clock::now();
    JsonPathMap map;
    LoadJsonPathMap(data.file(L"rule.json"), map);
    std::printf("rule.json of %zu bytes, one word: read and flattened in %.1f ms, %zu values\n", one.size(),
                MillisecondsSince(start), map.size());
    map.clear();
    CSoftwareRules fresh;
    start = Clock::now();
    double cpu = CpuMilliseconds();
    fresh.LoadRelations();
    std::printf("rule.json of %zu bytes, one word: loaded in %.1f ms (%.1f ms of CPU), %zu relations kept\n",
                one.size(), MillisecondsSince(start), CpuMilliseconds() - cpu, fresh.RelationCount());
    return 0;
}
