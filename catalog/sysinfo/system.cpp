/*
 * Wraps COM and security calls. ResolveShortcut loads a link through IShellLinkW and IPersistFile
 * and reads its path, description and, where the shell supports it, its application id.
 * AdjustPrivilege underlies both privilege setters, enabling or clearing one named privilege on
 * the process token. IsServiceAccountProcess looks up a process's token owner by name.
 */
#include "catalog/sysinfo/system.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <propsys.h>
#include <propkey.h>

#include "infra/win/com_ptr.h"
#include "infra/win/handle.h"

namespace {

// The token is closed by its holder on every return path.
bool AdjustPrivilege(const wchar_t* name, DWORD attributes) {
    win::unique_handle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put())) return false;
    TOKEN_PRIVILEGES tp{};
    if (!::LookupPrivilegeValueW(nullptr, name, &tp.Privileges[0].Luid)) return false;
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = attributes;
    // ERROR_NOT_ALL_ASSIGNED comes back with a successful call: only a clean
    // last error means the privilege is really held.
    ::SetLastError(0);
    BOOL ok = ::AdjustTokenPrivileges(token.get(), FALSE, &tp, sizeof tp, nullptr, nullptr);
    return ok && ::GetLastError() == 0;
}

// Links of Windows 7 and later may carry an application id of their own;
// older shells have no property store on a link and answer E_NOINTERFACE.
std::wstring LinkAppId(IShellLinkW* link) {
    win::com_ptr<IPropertyStore> store;
    if (FAILED(link->QueryInterface(IID_IPropertyStore, store.put_void()))) return {};
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring id;
    if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
        id = value.pwszVal;
    // Clearing releases the string the store allocated; id already holds its own copy.
    PropVariantClear(&value);
    return id;
}

}  // namespace

bool ResolveShortcut(const std::wstring& shortcut, std::wstring& target, std::wstring& description,
                     std::wstring* appId) {
    win::com_ptr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
        return true;
    win::com_ptr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return true;
    // Outputs are written only after a successful Load; GetPath and GetDescription truncate at
    // MAX_PATH characters.
    if (SUCCEEDED(file->Load(shortcut.c_str(), 0))) {
        wchar_t buf[MAX_PATH] = {};
        link->GetPath(buf, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
        target = buf;
        wchar_t desc[MAX_PATH] = {};
        link->GetDescription(desc, MAX_PATH);
        description = desc;
        if (appId) *appId = LinkAppId(link.get());
    }
    return true;
}

bool EnableDebugPrivilege() { return AdjustPrivilege(L"SeDebugPrivilege", SE_PRIVILEGE_ENABLED); }

bool SetPrivilege(const wchar_t* name, bool enable) {
    return AdjustPrivilege(name, enable ? SE_PRIVILEGE_ENABLED : 0);
}

bool IsServiceAccountProcess(DWORD processId) {
    win::unique_handle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    if (!process) return true;
    win::unique_handle token;
    if (!::OpenProcessToken(process.get(), TOKEN_READ, token.put())) return true;
    // The 8-byte alignment lets the buffer be read as TOKEN_USER; 1024 bytes holds the user SID
    // that follows it.
    alignas(8) unsigned char buf[1024];
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenUser, buf, sizeof buf, &size)) return true;
    wchar_t name[100] = {};
    wchar_t domain[100] = {};
    // Capacities are in characters; a longer name or domain makes the lookup fail, and the process
    // then counts as a service.
    DWORD nameLen = 100, domainLen = 100;
    SID_NAME_USE use;
    auto* user = reinterpret_cast<TOKEN_USER*>(buf);
    if (!::LookupAccountSidW(nullptr, user->User.Sid, name, &nameLen, domain, &domainLen, &use)) return true;
    std::wstring account(name);
    // Exact, case-sensitive comparison of the account name alone; the domain is ignored.
    return account == L"SYSTEM" || account == L"NETWORK SERVICE" || account == L"LOCAL SERVICE";
}
