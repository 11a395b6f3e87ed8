#include "crash/faultpost/archive_name.h"

#include <cwchar>

#include "catalog/sysinfo/folders.h"

const wchar_t kArchiveVersion[] = L"1.0.0.5";

namespace {

constexpr DWORD kTraceChars = 512;

std::wstring SafeFileNamePart(const std::wstring& text) {
    std::wstring safe = text;
    for (wchar_t& c : safe) {
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    }
    return safe;
}

}  // namespace

std::wstring ArchiveNameAt(const std::wstring& prefix, const SYSTEMTIME& utc, const std::wstring& traceName) {
    wchar_t stamp[64];
    _snwprintf(stamp, 64, L"_%u%02u%02u_%02u%02u%02u%03u_", utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute,
               utc.wSecond, utc.wMilliseconds);
    stamp[63] = L'\0';
    return prefix + L"_" + kArchiveVersion + stamp + SafeFileNamePart(traceName) + L".zip";
}

std::wstring PlayerTraceName(const std::wstring& programFolder) {
    std::wstring ini = programFolder + L"\\velmaren.ini";
    wchar_t buf[kTraceChars] = {};
    ::GetPrivateProfileStringW(L"PlayerTrace", L"currentfile", L"fs", buf, kTraceChars, ini.c_str());
    return buf;
}

std::wstring ArchiveName(const std::wstring& prefix) {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return ArchiveNameAt(prefix, now, PlayerTraceName(ModuleFolderPath()));
}
