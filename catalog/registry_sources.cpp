/*
 * Gathers program paths from three places: a fixed list of system tools looked for under the
 * Windows folder, the default values of the App Paths subkeys, and the value names under each
 * UserAssist subkey's Count key, which hold letter-rotated names. Paths found as files are
 * lowercased and scored by their source. The UserAssist names are decoded and kept when they end
 * in .exe.
 */
#include "catalog/software_sources.h"

#include <windows.h>

#include "catalog/path_parts.h"
#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"

namespace {

const wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const wchar_t kUserAssistKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist";

// Each tool is taken from system32 first and otherwise from the Windows folder itself, at most
// once.
const wchar_t* const kSystemTools[] = {L"calc.exe",    L"dxdiag.exe", L"mspaint.exe", L"mstsc.exe",
                                       L"notepad.exe", L"osk.exe",    L"resmon.exe",  L"taskmgr.exe",
                                       L"write.exe",   L"regedit.exe", L"explorer.exe"};

win::unique_hkey OpenKey(HKEY root, const std::wstring& path) {
    win::unique_hkey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) key.reset();
    return key;
}

// Subkey names by index; a name too long for the buffer is passed over, any
// other failure ends the walk (a key deleted meanwhile would fail forever).
template <typename Visit>
void ForEachSubkey(HKEY key, Visit visit) {
    for (DWORD index = 0;; ++index) {
        wchar_t name[200] = {};
        DWORD length = 200;
        LONG status = ::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return;
        if (name[0]) visit(std::wstring(name));
    }
}

// The unnamed value of a text type; the buffer always ends with a zero even
// when the stored text does not.
std::wstring DefaultValueText(HKEY key) {
    wchar_t buf[500] = {};
    DWORD type = 0;
    DWORD size = sizeof buf - sizeof(wchar_t);
    if (::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
        return {};
    // Values of any other type give an empty text.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    return buf;
}

// Moves each ASCII letter 13 places within its case and leaves every other character as it is;
// applied twice, it gives the text back.
wchar_t Rot13(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(L'a' + (c - L'a' + 13) % 26);
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(L'A' + (c - L'A' + 13) % 26);
    return c;
}

void ReadCountKey(HKEY count, std::vector<std::wstring>& programs) {
    DWORD values = 0;
    if (::RegQueryInfoKeyW(count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return;
    // One buffer serves every value; its length is reset before each call because the call writes
    // the name's length back into it.
    std::wstring name(16384, L'\0');
    for (DWORD index = 0; index < values; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        // A value that cannot be read is passed over, and the walk goes on with the rest.
        if (::RegEnumValueW(count, index, &name[0], &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        std::wstring decoded = DecodeUserAssistName(name.substr(0, length));
        // The extension test ignores letter case, so ".EXE" counts too.
        if (!decoded.empty() && LowerKeepWide(PathExtension(decoded)) == L".exe") programs.push_back(decoded);
    }
}

}  // namespace

void CollectSystemTools(std::vector<SoftwareEntry>& entries) {
    std::wstring root = ExpandEnvironment(L"%systemroot%");
    root = LowerKeepWide(root + L"\\");
    for (const wchar_t* tool : kSystemTools) {
        std::wstring inSystem32 = root + L"system32\\" + tool;
        std::wstring inRoot = root + tool;
        if (IsExistingFile(inSystem32))
            entries.push_back(SoftwareEntry{inSystem32, kSystemToolScore});
        else if (IsExistingFile(inRoot))
            entries.push_back(SoftwareEntry{inRoot, kSystemToolScore});
    }
    // Its result is not checked: the tools already found stay even when App Paths cannot be
    // opened.
    CollectAppPaths(entries);
}

int CollectAppPaths(std::vector<SoftwareEntry>& entries) {
    win::unique_hkey appPaths = OpenKey(HKEY_LOCAL_MACHINE, kAppPathsKey);
    if (!appPaths) return -1;
    ForEachSubkey(appPaths.get(), [&](const std::wstring& name) {
        win::unique_hkey entry = OpenKey(HKEY_LOCAL_MACHINE, std::wstring(kAppPathsKey) + L"\\" + name);
        if (!entry) return;
        std::wstring path = ExpandEnvironment(DefaultValueText(entry.get()));
        // A default value is kept only when, after expansion, it names an existing file.
        if (!path.empty() && IsExistingFile(path)) entries.push_back(SoftwareEntry{LowerKeepWide(path), kAppPathScore});
    });
    return 0;
}

std::wstring DecodeUserAssistName(const std::wstring& valueName) {
    // A name with no dot gives nothing; only the part after the last backslash is decoded, so
    // "x\Abgrcnq.rkr" gives "Notepad.exe".
    if (valueName.find(L'.') == std::wstring::npos) return {};
    size_t slash = valueName.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? valueName : valueName.substr(slash + 1);
    for (wchar_t& c : name) c = Rot13(c);
    return name;
}

int ReadLaunchedPrograms(std::vector<std::wstring>& programs) {
    win::unique_hkey userAssist = OpenKey(HKEY_CURRENT_USER, kUserAssistKey);
    if (!userAssist) return -1;
    ForEachSubkey(userAssist.get(), [&](const std::wstring& name) {
        // Each subkey's launches are read from its Count child; a subkey without one is skipped.
        win::unique_hkey count = OpenKey(HKEY_CURRENT_USER, std::wstring(kUserAssistKey) + L"\\" + name + L"\\Count");
        if (count) ReadCountKey(count.get(), programs);
    });
    return 0;
}
