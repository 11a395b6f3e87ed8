/*
 * Looks up well-known folders and drives through shell and system calls into zero-filled fixed
 * buffers and returns them as text; only SpecialFolderPath and TempFolderPath add a trailing
 * backslash.
 */
#include "catalog/sysinfo/folders.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

std::wstring SpecialFolderPath(int csidl) {
    wchar_t buf[MAX_PATH + 1] = {};
    ::SHGetSpecialFolderPathW(nullptr, buf, csidl, FALSE);
    ::PathAddBackslashW(buf);
    return buf;
}

std::wstring WindowsFolderPath() {
    wchar_t buf[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, SHGFP_TYPE_CURRENT, buf);
    return buf;
}

std::wstring ProfileFolderPath() {
    wchar_t buf[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, buf, CSIDL_PROFILE, FALSE);
    return buf;
}

std::wstring ModuleFolderPath() {
    wchar_t buf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    ::PathRemoveFileSpecW(buf);
    return buf;
}

std::wstring SystemFolderPath() {
    wchar_t buf[MAX_PATH] = {};
    ::GetSystemDirectoryW(buf, MAX_PATH);
    return buf;
}

std::wstring TempFolderPath() {
    wchar_t shortPath[MAX_PATH] = {};
    wchar_t longPath[MAX_PATH + 1] = {};
    DWORD n = ::GetTempPathW(MAX_PATH, shortPath);
    // GetTempPathW returns the length without the null; a value of MAX_PATH or more means the path
    // did not fit.
    if (n == 0 || n >= MAX_PATH) return {};
    DWORD m = ::GetLongPathNameW(shortPath, longPath, MAX_PATH);
    // When the long form cannot be had, the short path is returned as it is.
    if (m == 0 || m >= MAX_PATH) return shortPath;
    ::PathAddBackslashW(longPath);
    return longPath;
}

std::vector<std::wstring> FixedDrives() {
    std::vector<std::wstring> drives;
    wchar_t buf[1024] = {};
    // The buffer holds a double-null-terminated list such as "C:\", "D:\", and each step skips
    // past one entry's null.
    DWORD n = ::GetLogicalDriveStringsW(1023, buf);
    if (n == 0 || n > 1023) return drives;
    for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) {
        if (::GetDriveTypeW(p) == DRIVE_FIXED) drives.emplace_back(p);
    }
    return drives;
}
