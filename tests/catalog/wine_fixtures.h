#pragma once
// Real shell links, registry keys and processes for the catalogue tests,
// each removed again when the owner goes out of scope.

#include <windows.h>

#include <string>

bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target);
bool WriteEmptyFile(const std::wstring& path);

// A folder the test creates under a real special folder (or uses, when it
// exists already) and removes with its content afterwards.
class OwnedFolder {
public:
    explicit OwnedFolder(std::wstring path);
    ~OwnedFolder();
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// A registry key created by the test; deleted with its subkeys afterwards,
// and so is every parent the test had to create for it.
class OwnedKey {
public:
    OwnedKey(HKEY root, const std::wstring& path);
    ~OwnedKey();
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;
    HKEY get() const { return key_; }
    bool SetText(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ);

private:
    HKEY root_;
    std::wstring path_;
    std::wstring firstCreated_;
    HKEY key_ = nullptr;
};

// A process started suspended from a copy of a system program, under a
// name of the test's choosing; terminated afterwards.
class ProbeProcess {
public:
    explicit ProbeProcess(const std::wstring& exePath);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;
    bool running() const { return info_.hProcess != nullptr; }

private:
    PROCESS_INFORMATION info_{};
};

std::wstring UniqueName(const wchar_t* stem);
