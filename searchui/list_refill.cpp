#include "searchui/list_refill.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Rows texts are read with the buffer the drawing code uses.
constexpr int kTextBuffer = 1024;

struct ShownRow {
    std::wstring text;
    int image = -1;
};

ShownRow ReadRow(HWND list, int row) {
    std::vector<wchar_t> buffer(kTextBuffer, L'\0');
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.pszText = buffer.data();
    item.cchTextMax = kTextBuffer;
    if (!::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return ShownRow{};
    return ShownRow{buffer.data(), item.iImage};
}

LVITEMW RowItem(int row, const std::wstring& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iImage = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return item;
}

// Fresh rows carry neither selection nor focus.
void DropSelection(HWND list) {
    for (UINT state : {LVIS_SELECTED, LVIS_FOCUSED}) {
        int holder = ListView_GetNextItem(list, -1, state == LVIS_SELECTED ? LVNI_SELECTED : LVNI_FOCUSED);
        if (holder >= 0) ListView_SetItemState(list, holder, 0, state);
    }
}

}  // namespace

RefillCounts RefillList(HWND list, const std::vector<ResultEntry>& entries, const std::wstring* notFoundText,
                        bool repaintAll) {
    RefillCounts counts;
    ResultStore& store = ResultStore::Instance();
    std::vector<std::wstring> texts;
    if (notFoundText) texts.push_back(*notFoundText);
    else
        for (const ResultEntry& entry : entries) texts.push_back(entry.name);
    const int wanted = static_cast<int>(texts.size());
    int count = ListView_GetItemCount(list);
    // Rows that stay but show something else: a new text, or the same text
    // for another path.
    std::vector<int> retexted;
    for (int row = 0; row < std::min(count, wanted); ++row) {
        const ShownRow shown = ReadRow(list, row);
        const std::wstring path = notFoundText ? std::wstring() : entries[static_cast<size_t>(row)].path;
        if (shown.text != texts[static_cast<size_t>(row)] || shown.image != row) retexted.push_back(row);
        else if (repaintAll || store.Path(row) != path) ++counts.changed;
        else ++counts.kept;
    }
    counts.changed += static_cast<int>(retexted.size());
    // With redrawing off the control only marks what changed; turned on
    // again, it repaints the list once. An answer that changes no row costs
    // no repaint beyond the selection's.
    const bool quiet = counts.kept == wanted && count == wanted;
    if (!quiet) ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    DropSelection(list);
    if (wanted == 0 && count > 0) {
        ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        counts.deleted = count;
        count = 0;
    }
    // The last rows go first, so that no row moves up before it is reused.
    for (; count > wanted; ++counts.deleted) ::SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(--count), 0);
    for (int row : retexted) {
        LVITEMW item = RowItem(row, texts[static_cast<size_t>(row)]);
        ::SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (; count < wanted; ++count, ++counts.inserted) {
        LVITEMW item = RowItem(count, texts[static_cast<size_t>(count)]);
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (wanted > 0 && ListView_GetTopIndex(list) != 0) ListView_EnsureVisible(list, 0, FALSE);
    if (!quiet) {
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, FALSE);
    }
    store.Clear();
    if (!notFoundText) {
        for (size_t i = 0; i < entries.size(); ++i) store.Add(static_cast<int32_t>(i), entries[i].name, entries[i].path);
    }
    return counts;
}
