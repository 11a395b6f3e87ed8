// The context menu's hide, forget and copy actions on the selected row.

#include "searchui/entry_actions.h"

#include <cstring>

#include "fileindex/hidden_entries.h"
#include "fileindex/keyword_picks.h"
#include "fileindex/store/index_database.h"
#include "report/entry_records.h"
#include "searchui/categories.h"
#include "searchui/open_records.h"
#include "searchui/result_list.h"
#include "searchui/result_store.h"
#include "searchui/ui_state.h"

namespace {

// The selected row's entry, or -1 (no selection, the not-found row).
int SelectedEntry(CStartListViewCtrl& list) {
    // The not-found row, no selection, and any row the store does not hold all give -1.
    const int row = list.SelectedRow();
    if (UiState().notFound || !ResultStore::Instance().Has(row)) return -1;
    return row;
}

}  // namespace

int HideSelectedEntry(CStartListViewCtrl& list) {
    const int row = SelectedEntry(list);
    if (row < 0) return -1;
    ResultStore& store = ResultStore::Instance();
    const std::wstring path = store.Path(row);
    // A failed hide returns before anything else changes, so picks, store and list stay as they
    // were.
    if (HiddenEntries::Instance().Hide(path) < 0) return -1;
    KeywordPicks::Instance().ForgetEntry(path);
    // The record is sent before store.Remove because it reads the row's name and path from the
    // store.
    SendRecord(HideEntryRecord(CurrentCategory(), store.Name(row), path));
    // The store and the list view drop the same row, so their row indices keep matching.
    store.Remove(row);
    ::SendMessageW(list.hwnd(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    const int count = list.RowCount();
    // Selects the row that took the removed one's place, or the new last row. Example: removing
    // row 4 of 5 leaves 4 rows, and row 3 is selected.
    if (count > 0) list.SelectRow(row < count ? row : count - 1);
    return 0;
}

int ForgetSelectedEntry(CStartListViewCtrl& list) {
    const int row = SelectedEntry(list);
    if (row < 0) return -1;
    const ResultStore& store = ResultStore::Instance();
    const std::wstring path = store.Path(row);
    KeywordPicks::Instance().ForgetEntry(path);
    // Returns ForgetUsage's own result. The record and the new search go out whatever it returned.
    int written = ForgetUsage(CurrentCategory(), path);
    SendRecord(ForgetUsageRecord(CurrentCategory(), store.Name(row), path));
    ::PostMessageW(UiState().mainWindow, kMsgSearchAgain, 0, 0);
    return written;
}

int CopySelectedPath(CStartListViewCtrl& list) {
    const int row = SelectedEntry(list);
    if (row < 0) return -1;
    return PutTextOnClipboard(list.hwnd(), ResultStore::Instance().Path(row));
}

int PutTextOnClipboard(HWND owner, const std::wstring& text) {
    // The byte count includes the terminating null that c_str provides, so the copy carries it.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return -1;
    void* at = ::GlobalLock(memory);
    if (!at) {
        ::GlobalFree(memory);
        return -1;
    }
    std::memcpy(at, text.c_str(), bytes);
    ::GlobalUnlock(memory);
    // Each early return frees the memory, since the clipboard has not taken it yet.
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(memory);
        return -1;
    }
    ::EmptyClipboard();
    // Once the clipboard took the memory, it is the clipboard's to free.
    const bool taken = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    // When SetClipboardData fails, the memory is still ours and is freed.
    if (!taken) ::GlobalFree(memory);
    return taken ? 0 : -1;
}
