#pragma once
// The live inputs of the adapter choice: the system's interface table and the
// pattern file. Failures are thrown and caught inside the library only.

#include <string>
#include <vector>

#include "nicsnap/nic_choice.h"

struct exp_BadIfTableMgmt {};
struct exp_BadNicFile {};

// The interface table in the system's order; throws exp_BadIfTableMgmt.
std::vector<NicRow> FetchInterfaceTable();
// One pattern per line (at most 255 characters; longer lines are cut, empty
// lines skipped, since an empty pattern would match every adapter); throws
// exp_BadNicFile when the file cannot be opened or is larger than
// kMaxPatternFile: a list of adapter names is a few lines long.
std::vector<std::string> ReadPatternFile(const std::wstring& path);

constexpr unsigned long kMaxPatternFile = 64 * 1024;

// "nicdescr.dat" in the folder of the module that holds this code (the
// library, once built into nicsnap.dll), never in the current folder: that
// belongs to whoever started the program.
std::wstring PatternFilePath();
