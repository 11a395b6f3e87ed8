/*
 * Fixtures for the catalogue tests: COM shell links, empty files, folders and registry keys that
 * delete themselves, a suspended copy of cmd.exe under a chosen name, and time-based unique names.
 * Cleanup lives in destructors, so it runs even when a gtest assertion returns early.
 */
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

#include <shellapi.h>
#include <shlobj.h>

#include "catalog/sysinfo/folders.h"

// CoCreateInstance fails unless COM is initialised on the calling thread. The && chain stops at
// the first failure, so file is set, and released, only if QueryInterface succeeded.
bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target) {
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(link->SetPath(target.c_str())) &&
              SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
    if (file) file->Release();
    link->Release();
    return ok;
}

bool WriteEmptyFile(const std::wstring& path) {
    // CREATE_ALWAYS also truncates an existing file to zero bytes.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

// SHCreateDirectoryExW creates missing parents; its result is ignored, so a folder that already
// exists is used as is and later removed with all its content.
OwnedFolder::OwnedFolder(std::wstring path) : path_(std::move(path)) {
    ::SHCreateDirectoryExW(nullptr, path_.c_str(), nullptr);
}

OwnedFolder::~OwnedFolder() { RemoveFolderTree(path_); }

OwnedKey::OwnedKey(HKEY root, const std::wstring& path) : root_(root), path_(path) {
    // Remember the outermost key that did not exist, to remove exactly that.
    size_t from = 0;
    // Prefixes are probed from the shortest: for A\B\C with A present and A\B absent,
    // firstCreated_ becomes A\B, so the destructor deletes A\B and everything below it. On the
    // last step substr with npos takes the whole path.
    while (firstCreated_.empty()) {
        size_t slash = path.find(L'\\', from);
        std::wstring prefix = path.substr(0, slash);
        HKEY probe = nullptr;
        if (::RegOpenKeyExW(root, prefix.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
            ::RegCloseKey(probe);
        } else {
            firstCreated_ = prefix;
        }
        if (slash == std::wstring::npos) break;
        from = slash + 1;
    }
    // If every level already existed, only the full key itself is deleted later.
    if (firstCreated_.empty()) firstCreated_ = path;
    ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
}

OwnedKey::~OwnedKey() {
    if (key_) ::RegCloseKey(key_);
    ::RegDeleteTreeW(root_, firstCreated_.c_str());
}

// A null name sets the key's default value. The byte count includes the terminating null: a
// 4-character value is written as 10 bytes.
bool OwnedKey::SetText(const wchar_t* name, const std::wstring& value, DWORD type) {
    return ::RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

ProbeProcess::ProbeProcess(const std::wstring& exePath) {
    std::wstring source = SystemFolderPath() + L"\\cmd.exe";
    // The copy of cmd.exe carries the chosen file name, so process lists show that name.
    if (!::CopyFileW(source.c_str(), exePath.c_str(), FALSE)) return;
    std::wstring commandLine = L"\"" + exePath + L"\" /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Started suspended, the process never runs its command line and stays alive until the
    // destructor ends it; on failure info_ is zeroed, so running() reports false.
    if (!::CreateProcessW(exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &info_))
        info_ = PROCESS_INFORMATION{};
}

ProbeProcess::~ProbeProcess() {
    // Waits up to five seconds so the process has ended before the destructor returns.
    if (!info_.hProcess) return;
    ::TerminateProcess(info_.hProcess, 0);
    ::WaitForSingleObject(info_.hProcess, 5000);
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
}

std::wstring UniqueName(const wchar_t* stem) {
    // Process id plus tick count, e.g. stem1234x56789; two calls within the same tick in one
    // process return the same name.
    return stem + std::to_wstring(::GetCurrentProcessId()) + L"x" + std::to_wstring(::GetTickCount());
}
