/*
 * Holds the category store order and TakePath, which classifies a path and files it in that
 * category's pending rows.
 */
#include "fileindex/schedule/pass_store.h"

#include "fileindex/file_index.h"

const wchar_t* const kStoreOrder[6] = {L"software", L"video", L"document", L"music", L"picture", L"other"};

PendingLists::value_type* TakePath(CFileIndex& index, std::wstring_view path, bool scanning, bool hidden,
                                   PendingLists& pending, const CategorySet& only) {
    const std::wstring* category = nullptr;
    int32_t score = index.Classify(path, scanning, category);
    if (score == -1 || (!only.empty() && !only.count(*category))) return nullptr;
    // try_emplace creates the category's list on its first path and leaves an existing list
    // untouched.
    auto& list = *pending.try_emplace(*category).first;
    list.second.rows.Add(path, score, hidden);
    return &list;
}
