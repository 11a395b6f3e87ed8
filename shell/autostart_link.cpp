/*
 * Manages the Startup-folder shortcut through IShellLinkW and the IPersistFile taken from it in
 * the constructor. status_ holds the first failure, and the COM-using methods give up once it is
 * set. LinkPath reads the Startup folder from the registry and picks the shortcut's name by the
 * system language. ApplyAutoStart creates or deletes the shortcut to match "AutoRun", then writes
 * the setting back as 0 or 1.
 */
#include "shell/autostart_link.h"

#include <shlobj.h>

#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"
#include "shell/settings.h"

namespace {

constexpr wchar_t kArguments[] = L"start by windows tray";

bool ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* value, DWORD maxBytes, std::wstring& out) {
    win::unique_hkey key;
    if (::RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return false;
    // The buffer has one character more than maxBytes holds, so a value stored without a
    // terminator still ends in one. Afterwards it is cut at the first null within the bytes read.
    std::wstring buf(maxBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = maxBytes;
    if (::RegQueryValueExW(key.get(), value, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    buf.resize(wcsnlen(buf.c_str(), size / sizeof(wchar_t)));
    out = buf;
    return true;
}

std::wstring OwnProgramPath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

}  // namespace

CAutoStartLink::CAutoStartLink() {
    status_ = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link_));
    if (SUCCEEDED(status_)) status_ = link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_));
}

CAutoStartLink::~CAutoStartLink() {
    if (file_) file_->Release();
    if (link_) link_->Release();
}

bool CAutoStartLink::IsChineseSystem() {
    std::wstring lang;
    if (!ReadRegistryText(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Nls\\Language", L"Default", 260,
                          lang))
        return false;
    return LowerKeepWide(lang) == L"0804";
}

std::wstring CAutoStartLink::LinkPath() {
    std::wstring startup;
    if (!ReadRegistryText(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          L"Startup", 512, startup))
        return path_;
    path_ = startup + (IsChineseSystem() ? L"\\Sorvo桌面.lnk" : L"\\Quendo.lnk");
    return path_;
}

bool CAutoStartLink::IsInstalled() {
    if (FAILED(status_)) return false;
    if (FAILED(file_->Load(LinkPath().c_str(), STGM_READ))) return false;
    wchar_t target[MAX_PATH] = {};
    WIN32_FIND_DATAW data{};
    // GetPath's result is not checked; if it fails, target stays empty.
    link_->GetPath(target, MAX_PATH, &data, SLGP_UNCPRIORITY);
    // The comparison ignores case, so a shortcut naming this program in other letter case still
    // counts.
    return LowerKeepWide(target) == LowerKeepWide(OwnProgramPath());
}

HRESULT CAutoStartLink::Create() {
    if (FAILED(status_)) return status_;
    bool chinese = IsChineseSystem();
    link_->SetPath(OwnProgramPath().c_str());
    link_->SetArguments(kArguments);
    link_->SetDescription(chinese ? L"Sorvo桌面,我的桌面搜索伴侣" : L"Get wonderful softwares with Quendo");
    // The save result goes into status_, so a failed save also makes later IsInstalled and Create
    // calls on this object fail.
    status_ = file_->Save(LinkPath().c_str(), FALSE);
    return status_;
}

void CAutoStartLink::Delete() {
    std::wstring path = LinkPath();
    if (!path.empty()) ::DeleteFileW(path.c_str());
}

bool CAutoStartLink::IsInstalledNow() {
    // A temporary object gives a one-off check without keeping COM objects alive.
    CAutoStartLink link;
    return link.IsInstalled();
}

void ApplyAutoStart() {
    CAutoStartLink link;
    // Any value but 1, a missing one included, counts as off and is written back as 0.
    int wanted = ReadSettingInt(L"AutoRun", 0) == 1 ? 1 : 0;
    if (wanted) link.Create();
    else link.Delete();
    WriteSettingInt(L"AutoRun", wanted);
}
