#pragma once
// Readers of what Windows already knows about installed programs. They keep
// no state; the catalogue and the rule store keep what they return.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalog/software_hit.h"

struct ShortcutItem {
    ShortcutItem(std::wstring target, std::wstring displayName, std::wstring appId = {})
        : target(std::move(target)), displayName(std::move(displayName)), appId(std::move(appId)) {}

    std::wstring target;  // as the shell resolved it, not folded
    std::wstring displayName;
    std::wstring appId;  // the link's own application id, mostly empty
};

constexpr int32_t kShortcutScore = -200000000;
constexpr int32_t kSystemToolScore = -20000000;
constexpr int32_t kAppPathScore = -210000000;

// Start-menu, desktop and Quick Launch shortcuts to ".exe" and ".msc"
// targets, in walk order, duplicates kept. Needs COM on the calling thread.
void CollectShortcuts(std::vector<ShortcutItem>& items);
std::wstring ShortcutDisplayName(const std::wstring& shortcutPath);

// The Windows tools present (system32 preferred), then the App Paths entries.
void CollectSystemTools(std::vector<SoftwareEntry>& entries);
// -1 when the App Paths key cannot be opened.
int CollectAppPaths(std::vector<SoftwareEntry>& entries);

// -1 when the UserAssist key cannot be opened. Appends decoded ".exe" names.
int ReadLaunchedPrograms(std::vector<std::wstring>& programs);
// The ROT13 decoding of one UserAssist value name; empty without a ".".
std::wstring DecodeUserAssistName(const std::wstring& valueName);

// Folded file names without extension of the processes not run by a service
// account. A failed snapshot leaves the set as it was.
void SnapshotProcesses(std::set<std::wstring>& names);
