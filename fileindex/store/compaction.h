#pragma once
// A category database keeps the pages its removed rows leave free, so a disk
// that once held many more files leaves a file far larger than its rows; once
// the free pages are a large part of it, the file is written anew without
// them.

#include <sqlite3.h>

// True when the free pages are at least kLeastFreePages and a quarter of the
// file.
bool WorthCompacting(sqlite3* db);
// Writes the database anew without its free pages, in one transaction: 0, or
// -1 with the file as it was (a full disk needs room for a second copy).
int CompactDatabase(sqlite3* db);

constexpr long long kLeastFreePages = 2048;
