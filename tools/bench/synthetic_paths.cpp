/*
 * Generates random full file paths for benchmarks. SyntheticPaths holds one mt19937 seeded in the
 * constructor, and Folder, Name and Extension all draw from it, so each call moves the shared
 * stream. A path is a fixed root with generated folder names appended to a random depth, then a
 * generated name and an extension. The extension comes either from a weighted table or uniformly
 * from a caller's list.
 */
#include "tools/bench/synthetic_paths.h"

namespace {

// Each root ends in a backslash. Folder counts backslashes as levels already present:
// "c:\\windows\\system32\\" counts 3.
const wchar_t* const kRoots[] = {
    L"c:\\windows\\system32\\",         L"c:\\windows\\winsxs\\",   L"c:\\windows\\",
    L"c:\\program files\\",             L"c:\\program files (x86)\\", L"c:\\users\\zhang\\documents\\",
    L"c:\\users\\zhang\\desktop\\",     L"c:\\users\\zhang\\appdata\\local\\", L"c:\\users\\zhang\\pictures\\",
    L"c:\\users\\zhang\\music\\",       L"c:\\programdata\\",         L"c:\\工作\\",
    L"c:\\users\\zhang\\downloads\\",  L"c:\\src\\",
};

const wchar_t* const kWords[] = {
    L"microsoft", L"setup",   L"system",  L"config",  L"driver", L"update",  L"office", L"common",  L"shared",
    L"data",      L"cache",   L"temp",    L"backup",  L"report", L"project", L"music",  L"photo",   L"video",
    L"help",      L"plugins", L"res",     L"images",  L"icons",  L"lang",    L"zh-cn",  L"en-us",   L"x64",
    L"amd64",     L"wow64",   L"net",     L"framework", L"v4.0", L"assembly", L"tools", L"sdk",    L"include",
    L"报告",      L"工作",    L"文档",    L"照片",    L"音乐",   L"项目",    L"备份",   L"资料",    L"会议",
    L"总结",      L"计划",    L"合同",    L"学习",    L"视频",   L"新建文件夹", L"软件", L"下载",    L"游戏",
};

struct WeightedExtension {
    const wchar_t* extension;
    // Relative frequency; the weights sum to 1046, so ".dll" comes up about one time in four.
    int weight;
};

// Roughly what a freshly installed system with a user's files holds: most
// files are libraries and data the index never stores.
const WeightedExtension kExtensionMix[] = {
    {L".dll", 260}, {L".mui", 60}, {L".xml", 50}, {L".manifest", 40}, {L".cat", 30}, {L".sys", 15},
    {L".inf", 15},  {L".ini", 15}, {L".dat", 20}, {L".js", 20},       {L".css", 10}, {L".html", 15},
    {L".log", 10},  {L".tmp", 10}, {L".lnk", 5},  {L".exe", 60},      {L".png", 80}, {L".ico", 20},
    {L".jpg", 40},  {L".gif", 20}, {L".bmp", 10}, {L".txt", 40},      {L".h", 40},   {L".cpp", 15},
    {L".c", 10},    {L".py", 10},  {L".java", 5}, {L".doc", 10},      {L".docx", 10}, {L".xls", 8},
    {L".xlsx", 8},  {L".pdf", 12}, {L".ppt", 5},  {L".chm", 5},       {L".mp3", 20}, {L".wma", 5},
    {L".wmv", 5},   {L".avi", 3},  {L".mp4", 5},  {L".rar", 5},       {L"", 20},
};

// Element count of an array, known at compile time.
template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N]) {
    return N;
}

}  // namespace

SyntheticPaths::SyntheticPaths(uint32_t seed) : random_(seed) {}

std::wstring SyntheticPaths::Folder() {
    std::uniform_int_distribution<size_t> root(0, CountOf(kRoots) - 1);
    std::wstring folder = kRoots[root(random_)];
    int existing = 0;
    for (wchar_t c : folder) existing += c == L'\\';
    std::uniform_int_distribution<int> depth(3, 10);
    // A fresh depth from 3 to 10 is drawn at every test, and folders are added while the level is
    // below it. From "c:\\src\\" (2 levels) the first name always follows; at level 3 another
    // follows unless the draw is 3. No path goes past 10 levels.
    for (int level = existing; level < depth(random_); ++level) folder += Name() + L"\\";
    return folder;
}

std::wstring SyntheticPaths::Name() {
    std::uniform_int_distribution<size_t> word(0, CountOf(kWords) - 1);
    std::uniform_int_distribution<int> parts(1, 3);
    std::uniform_int_distribution<int> number(0, 99);
    std::wstring name = kWords[word(random_)];
    // Adds parts-1 further words. An odd number puts "_" before a word; an even one joins it
    // directly.
    for (int i = parts(random_); i > 1; --i) name += (number(random_) % 2 ? L"_" : L"") + std::wstring(kWords[word(random_)]);
    // Four draws in ten append a number from 0 to 99.
    if (number(random_) < 40) name += std::to_wstring(number(random_));
    return name;
}

const wchar_t* SyntheticPaths::Extension() {
    // The total is computed once, on the first call.
    static const int total = [] {
        int sum = 0;
        for (const auto& e : kExtensionMix) sum += e.weight;
        return sum;
    }();
    int pick = std::uniform_int_distribution<int>(0, total - 1)(random_);
    for (const auto& e : kExtensionMix) {
        // Walks the cumulative weights: a pick of 300 passes ".dll" (0–259), leaving 40, which
        // falls within ".mui" (60).
        if (pick < e.weight) return e.extension;
        pick -= e.weight;
    }
    // Only reached if the loop runs out without a match.
    return L"";
}

std::wstring SyntheticPaths::Next() { return Folder() + Name() + Extension(); }

std::wstring SyntheticPaths::NextWithExtension(const std::vector<const wchar_t*>& extensions) {
    // `extensions` must hold at least one entry; each is equally likely.
    std::uniform_int_distribution<size_t> pick(0, extensions.size() - 1);
    return Folder() + Name() + extensions[pick(random_)];
}
