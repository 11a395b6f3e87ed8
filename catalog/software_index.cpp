#include "catalog/software_index.h"

#include <deque>

#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"

int InsertSoftwareEntries(std::vector<SoftwareEntry>& entries) {
    std::deque<PendingEntry> pending;
    for (SoftwareEntry& entry : entries) pending.push_back(PendingEntry{std::move(entry.path), entry.score});
    entries.clear();
    CFileIndex& index = CFileIndex::Instance();
    InsertRecords(index.Database(L"software"), pending, nullptr, index.insertedCounter());
    return 0;
}
