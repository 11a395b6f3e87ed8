/*
 * Parses the update service's JSON answer into an UpdateAnswer and decides which file names an
 * answer may give the installer. ParseUpdateAnswer reads the flattened path map, picks the way,
 * and for an offered update takes the download address, the digest and the address's last part as
 * the file name, which must pass IsInstallerFileName. That check joins IsPlainFileName, which
 * keeps a name inside the data folder and off device names, with a list of the program's own
 * files, tested both on the name as given and on the long name it resolves to in the data folder.
 */
#include "update/update_answer.h"

#include <windows.h>

#include <cwchar>

#include "catalog/json_path_map.h"
#include "catalog/sysinfo/text.h"
#include "infra/data_folder.h"
#include "infra/diag_log.h"
#include "infra/win/file_replace.h"

namespace {

const std::string* Find(const JsonPathMap& map, const char* path) {
    auto it = map.find(path);
    return it == map.end() ? nullptr : &it->second;
}

// The stem is the part before the first dot, lowered, with trailing spaces dropped, so "CON .txt"
// gives "con" and matches. "Com1.exe" gives "com1": four characters, "com" plus a digit, so it is
// a device; plain "com" is not.
bool IsDeviceName(const std::wstring& name) {
    std::wstring stem = LowerKeepWide(name.substr(0, name.find(L'.')));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    static const wchar_t* const kDevices[] = {L"con", L"prn", L"aux", L"nul", L"clock$", L"conin$", L"conout$"};
    for (const wchar_t* d : kDevices) {
        if (stem == d) return true;
    }
    bool numbered = stem.size() == 4 && (stem.compare(0, 3, L"com") == 0 || stem.compare(0, 3, L"lpt") == 0);
    return numbered && ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == 0xB9 || stem[3] == 0xB2 ||
                        stem[3] == 0xB3);
}

bool EndsWith(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The whole lowered name is compared with each listed name; names containing "_diagnose.index" or
// ending in ".diagnose" or kReplaceSuffix count as well.
bool IsProgramDataFile(const std::wstring& name) {
    const std::wstring folded = LowerKeepWide(name);
    static const wchar_t* const kOwnFiles[] = {L"quendo.ini",   L"rule.json",      L"exedes.json",
                                               L"nouse.json",   L"excludepath.json", L"snappath.dat",
                                               L"crash_dump.dmp", L"fsps.txt",     kInstallerDownloadName};
    for (const wchar_t* own : kOwnFiles) {
        if (folded == own) return true;
    }
    return folded.find(L"_diagnose.index") != std::wstring::npos || EndsWith(folded, L".diagnose") ||
           EndsWith(folded, kReplaceSuffix);
}

// A short name such as "RULE~1.JSO" opens the same file as its long name:
// a name that opens a file of the data folder is judged by that file's own
// long name.
std::wstring LongNameInDataFolder(const std::wstring& name) {
    const std::wstring path = DataFolderPath() + name;
    std::wstring found(MAX_PATH, L'\0');
    // When the buffer is too small, GetLongPathNameW returns the size it needs, terminator
    // included, and the second call gets exactly that much. A name with no file behind it returns
    // 0 and is judged as given.
    DWORD n = ::GetLongPathNameW(path.c_str(), found.data(), static_cast<DWORD>(found.size()));
    if (n >= found.size()) {
        found.resize(n);
        n = ::GetLongPathNameW(path.c_str(), found.data(), static_cast<DWORD>(found.size()));
    }
    if (n == 0 || n >= found.size()) return name;
    found.resize(n);
    // Only the last path component is kept, so the result compares with the plain names of
    // IsProgramDataFile.
    return found.substr(found.find_last_of(L"\\/") + 1);
}

}  // namespace

bool IsInstallerFileName(const std::wstring& name) {
    // IsPlainFileName runs first, so only a name that stays in the data folder is joined to its
    // path for the long-name lookup.
    return IsPlainFileName(name) && !IsProgramDataFile(name) && !IsProgramDataFile(LongNameInDataFolder(name));
}

bool IsPlainFileName(const std::wstring& name) {
    // Any "..", even inside "a..b.exe", rejects the name.
    if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos) return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F || wcschr(L"\\/:*?\"<>|", c)) return false;
    }
    // Windows drops a trailing dot or space when opening, so "setup.exe." would reach "setup.exe".
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsDeviceName(name);
}

std::string VersionFromFileName(const std::string& name) {
    size_t underscore = name.find('_');
    size_t dot = name.rfind('.');
    if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) {
        DiagLog(L"file name error" + GbkToWide(name));
        return {};
    }
    // For "setup_1.2.3.exe" the underscore is at 5 and the last dot before "exe", giving "1.2.3";
    // in "a.b_c" the last dot lies before the underscore, so the name is refused.
    return name.substr(underscore + 1, dot - underscore - 1);
}

const char* UpdateWayText(UpdateWay way) {
    switch (way) {
    case UpdateWay::Force: return "Force";
    case UpdateWay::Prompt: return "Prompt";
    default: return "None";
    }
}

int ParseUpdateAnswer(const std::string& body, UpdateAnswer& answer) {
    JsonPathMap map;
    if (body.empty() || ParseJsonPathMap(body, map) != 0) return -1;
    const std::string* way = Find(map, ".way");
    if (!way) return -1;
    // The answer is reset only once ".way" is found; an earlier -1 leaves it untouched, a later
    // one leaves the fields already set.
    answer = UpdateAnswer{};
    // Any way other than "prompt" or "force" means no update and needs no address or digest.
    answer.way = *way == "prompt" ? UpdateWay::Prompt : *way == "force" ? UpdateWay::Force : UpdateWay::None;
    if (answer.way == UpdateWay::None) return 0;

    const std::string* url = Find(map, ".dl_url");
    const std::string* sha1 = Find(map, ".sha1");
    if (!url || !sha1) return -1;
    answer.downloadUrl = *url;
    answer.sha1 = *sha1;
    size_t slash = url->rfind('/');
    answer.fileName = slash == std::string::npos ? *url : url->substr(slash + 1);
    // The name is checked in its wide form, the form later joined to the data folder.
    if (!IsInstallerFileName(GbkToWide(answer.fileName))) return -1;
    answer.newVersion = VersionFromFileName(answer.fileName);
    return 0;
}
