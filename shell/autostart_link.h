#pragma once
// The Startup-folder shortcut that starts the program with Windows.

#include <windows.h>
#include <shobjidl.h>

#include <string>

class CAutoStartLink {
public:
    CAutoStartLink();
    ~CAutoStartLink();
    CAutoStartLink(const CAutoStartLink&) = delete;
    CAutoStartLink& operator=(const CAutoStartLink&) = delete;

    static bool IsChineseSystem();
    std::wstring LinkPath();
    // The shortcut exists and points at this very program.
    bool IsInstalled();
    HRESULT Create();
    void Delete();

    static bool IsInstalledNow();

private:
    std::wstring path_;
    HRESULT status_ = E_FAIL;
    IShellLinkW* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

// Makes the shortcut follow the setting "AutoRun".
void ApplyAutoStart();
