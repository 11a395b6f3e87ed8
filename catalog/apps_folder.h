#pragma once
// The system's Apps folder (Windows 8 and later): every application the
// Start screen lists, packaged apps among them, read through the shell. The
// catalogue sees it only through IAppsFolder, so that tests can hand in
// apps of their own.

#include <windows.h>

#include <string>
#include <vector>

struct AppsFolderItem {
    std::wstring name;        // as the shell shows it, in the user's language
    std::wstring appId;       // the application user model id
    std::wstring iconSource;  // the shell path the icon is drawn from
    // The file the item stands for when a shortcut put it in the folder;
    // empty for a packaged app.
    std::wstring target;
};

class IAppsFolder {
public:
    virtual ~IAppsFolder() = default;
    // Appends the folder's items. -1 when there is no such folder (before
    // Windows 8, and under shells without one) or it cannot be read.
    virtual int List(std::vector<AppsFolderItem>& items) = 0;
};

// The shell's own folder. Needs COM on the calling thread.
IAppsFolder& SystemAppsFolder();

// The icon of an item by its icon source; null when the shell has none. The
// caller destroys it.
HICON AppsFolderIcon(const std::wstring& iconSource);

// The shell path that opens an app and draws its icon: "shell:AppsFolder\"
// and the id.
std::wstring AppsFolderPath(const std::wstring& appId);
bool IsAppsFolderPath(const std::wstring& path);
