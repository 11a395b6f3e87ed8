/*
 * Keeps one process-wide map from list row to name and path. Add overwrites a row. Looking up an
 * absent row gives empty text. Remove closes the gap the removed row leaves.
 */
#include "searchui/result_store.h"

ResultStore& ResultStore::Instance() {
    static ResultStore store;
    return store;
}

void ResultStore::Add(int32_t row, const std::wstring& name, const std::wstring& path) {
    entries_[row] = ResultEntry{name, path};
}

std::wstring ResultStore::Name(int32_t row) const {
    auto it = entries_.find(row);
    return it == entries_.end() ? std::wstring() : it->second.name;
}

std::wstring ResultStore::Path(int32_t row) const {
    auto it = entries_.find(row);
    return it == entries_.end() ? std::wstring() : it->second.path;
}

void ResultStore::Remove(int32_t row) {
    entries_.erase(row);
    std::map<int32_t, ResultEntry> renumbered;
    for (auto& [number, entry] : entries_)
        renumbered.emplace(number > row ? number - 1 : number, std::move(entry));
    entries_.swap(renumbered);
}
