#pragma once
// What one catalog pass holds on its way to the category databases: the rows
// waiting per category, and a writer per category with the time its storing
// took, so that a scan's categories can be stored part by part.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "fileindex/store/index_database.h"
#include "fileindex/store/row_batch.h"

class CFileIndex;

struct Pending {
    RowBatch rows;
};

// By category name.
using PendingLists = std::map<std::wstring, Pending, std::less<>>;

struct PassStore {
    struct Category {
        std::unique_ptr<CategoryWriter> writer;
        DWORD ms = 0;
        size_t count = 0;
        bool failed = false;  // a commit failed: the rest waits for the next pass
    };
    std::map<std::wstring, Category> categories;
};

// The order in which a pass stores its categories.
extern const wchar_t* const kStoreOrder[6];

// Categories a scan is limited to; empty for all of them.
using CategorySet = std::set<std::wstring, std::less<>>;

// Classifies a folded path and adds it to its category's list: the entry of
// that list, or null when the path is not indexed (or, with `only` not
// empty, not of one of those categories).
PendingLists::value_type* TakePath(CFileIndex& index, std::wstring_view path, bool scanning, bool hidden,
                                   PendingLists& pending, const CategorySet& only = {});
