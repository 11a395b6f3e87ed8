/*
 * Turns software entries into pending records, skipping any path under a folder the user left out.
 * The records are inserted into the file index's "software" database, counted through its inserted
 * counter, and the input is left empty.
 */
#include "catalog/software_index.h"

#include <deque>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"

int InsertSoftwareEntries(std::vector<SoftwareEntry>& entries) {
    std::deque<PendingEntry> pending;
    for (SoftwareEntry& entry : entries) {
        // The check uses a folded copy; the original path is moved into the record.
        if (!LeftOutFolderMet(LowerKeepWide(entry.path))) pending.push_back(PendingEntry{std::move(entry.path), entry.score});
    }
    entries.clear();
    CFileIndex& index = CFileIndex::Instance();
    InsertRecords(index.Database(L"software"), pending, nullptr, index.insertedCounter());
    return 0;
}
