#pragma once
// The apps of the Apps folder that no shortcut gives (Settings, Calculator,
// store apps): kept in memory by display name, found by it and by its
// pinyin, opened through their "shell:AppsFolder\<id>" path. Each has a
// hidden row of that path in the "software" database, so that opening it
// counts as for any program and the count outlives the run.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/apps_folder.h"
#include "catalog/software_sources.h"

struct PackagedApp {
    std::wstring name;
    std::wstring path;  // "shell:AppsFolder\<id>", the hit's target
    std::wstring iconSource;
};

// The items no shortcut gives already, each id once. An item that stands
// for a file came from a shortcut, which the shortcut reader has judged;
// one with the id a shortcut carries, or a shortcut's display name (letter
// case aside), is that shortcut's program. An id the launcher's command
// line cannot carry as one item (a double quote, a control character) is
// left out.
std::vector<PackagedApp> AppsBeyondShortcuts(const std::vector<AppsFolderItem>& items,
                                             const std::vector<ShortcutItem>& shortcuts);

class CPackagedApps {
public:
    static CPackagedApps& Instance();

    // The apps of the latest reading of the folder.
    void Replace(std::vector<PackagedApp> apps);
    std::vector<std::wstring> Paths() const;

    // Apps whose name holds the keyword (begins with it, with prefix),
    // letter case aside. With `literal`, also those whose name's readings
    // spell it, flagged 0 there (1 for the others).
    void Match(const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
               std::vector<char>* literal) const;
    // The app of a path, false when the latest reading has none.
    bool Find(const std::wstring& path, PackagedApp& app) const;

private:
    std::vector<PackagedApp> apps_;
    mutable std::mutex lock_;
};

// The worker's step: reads the folder and keeps what the shortcuts do not
// give, as catalogued programs with a row each. A folder that cannot be
// read changes nothing. 0, or -1 when it could not be read.
int RefreshPackagedApps(IAppsFolder& folder, const std::vector<ShortcutItem>& shortcuts);

// One query of the apps for the software search: paths, usage counts from
// the "software" database and, with `literal`, flags as Match gives them.
int LookupPackagedApps(const std::wstring& keyword, bool prefix, std::vector<std::wstring>& paths,
                       std::vector<int32_t>& usageCounts, std::vector<char>* literal);
// Every app with its usage count, for the list of most used programs.
int ListPackagedApps(std::vector<std::wstring>& paths, std::vector<int32_t>& usageCounts);
// The display name of an app's path; empty for any other path.
std::wstring PackagedAppName(const std::wstring& path);
// The icon of an app's path; null for any other path or when the shell has
// none. The caller destroys it.
HICON PackagedAppIcon(const std::wstring& path);
