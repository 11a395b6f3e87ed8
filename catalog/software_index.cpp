#include "catalog/software_index.h"

#include <deque>

#include "fileindex/index_database.h"

int InsertSoftwareEntries(std::vector<SoftwareEntry>& entries) {
    std::deque<PendingEntry> pending;
    for (SoftwareEntry& entry : entries) pending.push_back(PendingEntry{std::move(entry.path), entry.score});
    entries.clear();
    sqlite3* db = OpenCategoryDatabase(L"software");
    int32_t counter = 0;
    InsertRecords(db, pending, nullptr, counter);
    if (db) sqlite3_close(db);
    return 0;
}
