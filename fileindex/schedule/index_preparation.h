#pragma once
// Getting the file index ready on the worker thread, once per run: the
// change watches, the volumes, the walker and the exclusion lists.

#include <string>
#include <vector>

class CVolumeReader;

void PrepareFileIndex();
// A volume read by listing its folders enters every folder but the recycle
// bins, so that the classifier decides about every file as it does for a
// journal scan.
void UseListingExclusions(CVolumeReader& reader, std::vector<std::wstring> recycleBins);
