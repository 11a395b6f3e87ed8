#pragma once
// The worker's side of the folders the user leaves out: at the start of a
// pass it looks whether the setting "exclude_folders" changed (the settings
// read answers from memory while the file is unchanged, so the look is one
// query of the file's times). A newly left-out folder loses its rows in the
// six databases and the names in memory; the readers skip it from then on.
// An entry taken out of the list has its folders listed again by the
// walker, those folders alone. The list applied is kept across runs, so a
// start reads the tables only when the list changed meanwhile.

#include <windows.h>

#include <deque>
#include <string>

// How often an idle worker looks at the setting: the settings dialog wakes
// it at once, an edit of the file by hand is seen within this.
constexpr DWORD kExclusionPollMs = 2000;

// 0 when the list in force is the setting's; -1 when a database did not
// take a removal, which the next call tries again.
int FollowExcludedFolders(std::deque<std::wstring>& walkQueue);
// A new run: the next call takes the whole setting as new.
void ResetExcludedFoldersForTesting();
