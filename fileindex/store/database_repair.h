#pragma once
// A category database that answers "malformed" or "not a database" is
// emptied in place and made anew, its damaged file kept once beside it, so
// that the category can be indexed again while the other categories and the
// connections of both threads go on.

#include <sqlite3.h>

#include <string>

// Reads the file's schema: true when the answer says the file is damaged.
bool AnswersDamaged(sqlite3* db);
// "<category>_diagnose.index.damaged" beside the database.
std::wstring DamagedCopyPath(const std::wstring& category);
// Keeps the file's bytes as the damaged copy (an older one is replaced),
// then empties the database and creates its tables. False when the database
// could not be made anew.
bool RemakeDamagedDatabase(sqlite3* db, const std::wstring& category);
