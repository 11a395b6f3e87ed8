/*
 * Every index, search and scan call here does nothing and returns an empty outcome: no database
 * opens, searches and lists add no paths and return 0, and the scan calls return -1 or -1.0.
 */
#include "fileindex/index_database.h"
#include "fileindex/index_schedule.h"
#include "fileindex/index_search.h"

// The index is empty until the databases exist.

sqlite3* OpenCategoryDatabase(const std::wstring&) { return nullptr; }
int InsertRecords(sqlite3*, std::deque<PendingEntry>& entries, const std::vector<int>*, int32_t&) {
    // The queued entries are dropped, so the caller's queue ends empty as if they had been stored.
    entries.clear();
    return 0;
}
int DeleteRecord(sqlite3*, const std::wstring&) { return 0; }
// An empty path gives -1; any other gives 0.
int RaisePriority(const std::wstring&, const std::wstring& path) { return path.empty() ? -1 : 0; }
int RefreshHiddenFlag(sqlite3*, const std::wstring&) { return 0; }

int SearchIndex(sqlite3*, const std::wstring&, bool, bool, std::vector<std::wstring>&, std::vector<int32_t>&) {
    return 0;
}
int SearchCategory(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) { return 0; }
int SearchCategoryUnranked(const std::wstring&, const std::wstring&, bool, std::vector<std::wstring>&,
                           std::vector<int32_t>&) {
    return 0;
}
int TopFiles(int, const std::wstring&, std::vector<std::wstring>&) { return 0; }
int RefreshHotFolders() { return 0; }

int ScanIfDue() { return -1; }
int CatalogPass() { return 0; }
double ScanProgress() { return -1.0; }
