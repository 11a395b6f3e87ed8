#pragma once
// A category database that answers "malformed" or "not a database" is
// emptied in place and made anew, its damaged file kept once beside it, so
// that the category can be indexed again while the other categories and the
// connections of both threads go on.

#include <sqlite3.h>

#include <cstdint>
#include <string>

// Reads the file's schema: true when the answer says the file is damaged.
bool AnswersDamaged(sqlite3* db);
// "<category>_diagnose.index.damaged" beside the database.
std::wstring DamagedCopyPath(const std::wstring& category);

// What a repair did; each part that did not happen is tried again by the
// next repair.
struct RepairOutcome {
    bool kept = false;        // the damaged copy holds the file's bytes
    uint32_t copyError = 0;   // why it does not, when a copy was asked for
    bool remade = false;      // emptied, and all five tables read
};
// With `keepCopy`, keeps the file's bytes as the damaged copy (an older copy
// is replaced only by a whole one), then empties the database and creates
// its tables.
RepairOutcome RemakeDamagedDatabase(sqlite3* db, const std::wstring& category, bool keepCopy);
