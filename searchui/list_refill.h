#pragma once
// A new answer brought into the result list and the ResultStore with as few
// changes to the list control as it allows. Every inserted, deleted or
// changed row costs the control notifications, bookkeeping and a repaint,
// and an answer often shares rows with the one before: a row whose text and
// path stay is left alone, a row whose text changes gets the new text, and
// only the difference in number is inserted or deleted. The outcome is that
// of emptying both and adding every row: row i holds text i and image index
// i, no row is selected or focused, the first row is at the top of the list.

#include <windows.h>

#include <string>
#include <vector>

#include "searchui/result_store.h"

struct RefillCounts {
    int kept = 0;      // rows left as they were
    int changed = 0;   // rows given a new text or drawn again
    int inserted = 0;
    int deleted = 0;
};

// `entries` go into the store and their names into the rows; with
// `notFoundText` the list holds that text as its one row and the store stays
// empty. With `repaintAll` every row is drawn again, also where it stays
// (the way the rows are drawn has changed).
RefillCounts RefillList(HWND list, const std::vector<ResultEntry>& entries, const std::wstring* notFoundText,
                        bool repaintAll);
