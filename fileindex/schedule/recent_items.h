#pragma once
// The user's Recent shortcuts: target files are stored with a large priority
// boost, recently modified target folders become recent folders that lift
// search results inside them.

#include <string>
#include <vector>

// -1 when there is no Recent folder (the hot folders are then not computed).
int RecentItemsPass();
// Stores the files (not folded) in the categories other than "software",
// with the score -200000000: priority 200100000.
void StoreRecentFiles(const std::vector<std::wstring>& files);
// The recent folders taken so far in this run, folded.
std::vector<std::wstring> RecentFolders();
