#pragma once
// Reads a volume into the scan state by listing its folders, for NTFS volumes
// whose change journal cannot be enumerated: every entry becomes a record of
// the same shape as the journal's, so the catalog pass cannot tell the two
// ways apart.

#include <cstddef>
#include <functional>
#include <string>

class CScanState;

// Takes a folded folder path with a trailing backslash; true skips it and all
// below it.
using FolderFilter = std::function<bool(const std::wstring&)>;

// Lists `root` (with a trailing backslash) as the root of drive `drive`
// (0 for A), whose synthetic root the caller has added. Folders that are
// reparse points are not entered. The number of entries taken.
size_t ListVolumeFolders(const std::wstring& root, int drive, CScanState& state, const FolderFilter& excluded);
