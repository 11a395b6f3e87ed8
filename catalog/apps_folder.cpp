// The Apps folder read through the shell. Windows 7 has no such folder: there
// the catalogue simply finds none.
#include "catalog/apps_folder.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <knownfolders.h>
#include <propkey.h>
#include <propsys.h>
#include <versionhelpers.h>

#include <iterator>

#include "catalog/sysinfo/text.h"
#include "infra/diag_log.h"
#include "infra/win/com_ptr.h"

namespace {

constexpr wchar_t kAppsFolderPrefix[] = L"shell:AppsFolder\\";
// A folder this large is broken; the rest is left unread.
constexpr size_t kMostItems = 4096;

// System.Link.TargetParsingPath: the file a shortcut item points at.
const PROPERTYKEY kLinkTargetParsingPath = {{0xB9B4B3FC, 0x2B51, 0x4A42, {0xB5, 0xD8, 0x32, 0x41, 0x46, 0xAF, 0xCF, 0x25}},
                                            2};

// A system that says it is Windows 7 is read as Windows 7, even where its
// shell knows the folder (a compatibility mode, Wine set to Windows 7).
bool SystemHasAppsFolder() {
    static const bool has = [] {
        const bool later = ::IsWindows8OrGreater();
        if (!later) DiagLog(L"catalog|no Apps folder before Windows 8: packaged apps are not listed");
        return later;
    }();
    return has;
}

std::wstring TakeText(PWSTR text) {
    std::wstring copy = text ? text : L"";
    ::CoTaskMemFree(text);
    return copy;
}

std::wstring DisplayName(IShellItem* item, SIGDN kind) {
    PWSTR text = nullptr;
    if (FAILED(item->GetDisplayName(kind, &text))) return {};
    return TakeText(text);
}

std::wstring StringProperty(IShellItem2* item, const PROPERTYKEY& key) {
    PWSTR text = nullptr;
    if (!item || FAILED(item->GetString(key, &text))) return {};
    return TakeText(text);
}

// Programs without an id of their own appear under a known folder and the
// path below it: "{6D809377-...}\Tool\tool.exe".
std::wstring KnownFolderRelativeFile(const std::wstring& appId) {
    size_t close = appId.find(L"}\\");
    if (appId.empty() || appId[0] != L'{' || close == std::wstring::npos) return {};
    GUID folder{};
    if (FAILED(::CLSIDFromString(appId.substr(0, close + 1).c_str(), &folder))) return {};
    PWSTR base = nullptr;
    if (FAILED(::SHGetKnownFolderPath(folder, 0, nullptr, &base))) return {};
    return TakeText(base) + appId.substr(close + 1);
}

AppsFolderItem ReadItem(IShellItem* child) {
    win::com_ptr<IShellItem2> item;
    child->QueryInterface(IID_IShellItem2, item.put_void());
    AppsFolderItem read;
    read.name = DisplayName(child, SIGDN_NORMALDISPLAY);
    read.appId = StringProperty(item.get(), PKEY_AppUserModel_ID);
    // Within the folder an item is parsed by its id.
    if (read.appId.empty()) read.appId = DisplayName(child, SIGDN_PARENTRELATIVEPARSING);
    read.target = StringProperty(item.get(), kLinkTargetParsingPath);
    if (read.target.empty()) read.target = KnownFolderRelativeFile(read.appId);
    read.iconSource = AppsFolderPath(read.appId);
    return read;
}

class ShellAppsFolder : public IAppsFolder {
public:
    int List(std::vector<AppsFolderItem>& items) override {
        win::com_ptr<IEnumShellItems> children;
        if (!Open(children)) return -1;
        for (size_t n = 0; n < kMostItems; ++n) {
            win::com_ptr<IShellItem> child;
            if (children->Next(1, child.put(), nullptr) != S_OK) break;
            items.push_back(ReadItem(child.get()));
        }
        return 0;
    }

private:
    static bool Open(win::com_ptr<IEnumShellItems>& children) {
        if (!SystemHasAppsFolder()) return false;
        win::unique_cotaskmem<PIDLIST_ABSOLUTE> list;
        if (FAILED(::SHGetKnownFolderIDList(FOLDERID_AppsFolder, 0, nullptr, list.put())) || !list.get()) return false;
        win::com_ptr<IShellItem> folder;
        if (FAILED(::SHCreateItemFromIDList(list.get(), IID_IShellItem, folder.put_void()))) return false;
        return SUCCEEDED(folder->BindToHandler(nullptr, BHID_EnumItems, IID_IEnumShellItems, children.put_void())) &&
               children;
    }
};

}  // namespace

IAppsFolder& SystemAppsFolder() {
    static ShellAppsFolder folder;
    return folder;
}

HICON AppsFolderIcon(const std::wstring& iconSource) {
    if (iconSource.empty()) return nullptr;
    win::unique_cotaskmem<PIDLIST_ABSOLUTE> list;
    if (FAILED(::SHParseDisplayName(iconSource.c_str(), nullptr, list.put(), 0, nullptr)) || !list.get()) return nullptr;
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.get()), 0, &info, sizeof info,
                          SHGFI_PIDL | SHGFI_ICON | SHGFI_LARGEICON))
        return nullptr;
    return info.hIcon;
}

std::wstring AppsFolderPath(const std::wstring& appId) { return kAppsFolderPrefix + appId; }

bool IsAppsFolderPath(const std::wstring& path) {
    const size_t length = std::size(kAppsFolderPrefix) - 1;
    return path.size() > length && LowerKeepWide(path.substr(0, length)) == LowerKeepWide(kAppsFolderPrefix);
}
