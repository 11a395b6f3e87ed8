#pragma once
// The category databases "<category>_diagnose.index" in the data folder.

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fileindex/pending_entry.h"

sqlite3* OpenCategoryDatabase(const std::wstring& category);
// Stores the entries (consumed from the front); hidden flags, when given, are
// one per entry in the same order.
int InsertRecords(sqlite3* db, std::deque<PendingEntry>& entries, const std::vector<int>* hiddenFlags,
                  int32_t& counter);
int DeleteRecord(sqlite3* db, const std::wstring& path);
// One more use of the entry: its priority rises by 2^32. -1 for an empty path.
int RaisePriority(const std::wstring& category, const std::wstring& path);
int RefreshHiddenFlag(sqlite3* db, const std::wstring& path);

// The row id of a path: ELF hash of its folded UTF-8 bytes.
int32_t PathId(const std::wstring& path);
// "<data folder>\<category>_diagnose.index".
std::wstring CategoryDatabasePath(const std::wstring& category);
