#pragma once
// Takes the rows of a folder the user left out of a category database and
// of its names in memory.

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// `entries` as ExcludedFolders keeps them: a folder ("d:\archive\") takes
// every row below it, a name ("node_modules") every row with a folder of
// that name. One reading of each table for all of them, in one transaction
// for the five; `removed` is told each row's full path (UTF-8) once it
// committed. -1 when the database did not take it: the rows are then as they
// were.
int DeleteRowsLeftOut(sqlite3* db, const std::vector<std::wstring>& entries,
                      const std::function<void(std::string_view)>& removed);
