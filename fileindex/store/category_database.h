#pragma once
// The category database files "<category>_diagnose.index" in the data folder:
// where they are, how a connection to one is opened, and the id of a path.

#include <sqlite3.h>

#include <cstdint>
#include <string>

// The tables fileindex0 to fileindex4 of every category database.
constexpr int kIndexTables = 5;

// How long a connection waits for another's transaction to end.
constexpr int kBusyTimeoutMs = 10000;

// "<head><table><tail>": a statement on one of the tables.
std::string TableSql(const char* head, int table, const char* tail);

// Creates each of the five tables that the file lacks; true when it has all
// five afterwards.
bool CreateIndexTables(sqlite3* db);
// Opens the file and creates its tables when they are missing; with
// `tablesComplete`, whether it has all five now.
sqlite3* OpenCategoryDatabase(const std::wstring& category, bool* tablesComplete = nullptr);
// Another connection to the same file, for a second thread.
sqlite3* OpenCategoryConnection(const std::wstring& category);
// Tests put a file layer of their own (registered over the default one)
// under the gathered writes of every connection opened after; null gives the
// databases the disk itself again.
void UseCategoryFileLayerForTesting(const char* vfs);

// The row id of a path: ELF hash of its folded UTF-8 bytes.
int32_t PathId(const std::wstring& path);
// "<data folder>\<category>_diagnose.index".
std::wstring CategoryDatabasePath(const std::wstring& category);
