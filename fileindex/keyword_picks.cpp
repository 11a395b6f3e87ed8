// The learned picks per keyword: in memory, a vector per category in the
// order of use, and the file of each category written after each change.

#include "fileindex/keyword_picks.h"

#include <algorithm>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/file_index.h"
#include "infra/data_folder.h"

namespace {

// True only when `path` goes on past `folder` with a backslash, so "c:\ab" is not under "c:\a" and
// a path equal to the folder is not under it either.
bool IsUnder(const std::wstring& path, const std::wstring& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == L'\\';
}

}  // namespace

KeywordPicks& KeywordPicks::Instance() {
    static KeywordPicks picks(DataFolderPath());
    return picks;
}

KeywordPicks::KeywordPicks(std::wstring folder) : folder_(std::move(folder)) {
    for (const wchar_t* category : kFileCategories) {
        Picks picks = ReadPicksFile(PicksFilePath(folder_, category));
        // A file of another build may hold more: the oldest go.
        if (picks.size() > kMostPerCategory) picks.erase(picks.begin(), picks.end() - kMostPerCategory);
        categories_[category] = std::move(picks);
    }
}

// Learn and Pick both go through this, so " Foo " and "foo" share one pick.
std::wstring KeywordPicks::KeyOf(const std::wstring& keyword) {
    std::wstring key = keyword;
    TrimSpaces(key);
    LowerKeepWideInPlace(key);
    return key;
}

void KeywordPicks::Save(const std::wstring& category, const Picks& picks) const {
    (void)WritePicksFile(PicksFilePath(folder_, category), picks);
}

void KeywordPicks::Learn(const std::wstring& category, const std::wstring& keyword, const std::wstring& path) {
    const std::wstring key = KeyOf(keyword);
    if (key.empty() || path.empty()) return;
    std::lock_guard<std::mutex> hold(lock_);
    auto found = categories_.find(category);
    // Only the categories read in the constructor exist; a pick for any other is not kept.
    if (found == categories_.end()) return;
    Picks& picks = found->second;
    // Each key keeps one pick: the older one goes, and the new one is pushed at the end as the
    // most recent, so the oldest are the ones trimmed from the front. With 2000 picks held and a
    // new key, the size reaches 2001 and the first pick goes.
    picks.erase(std::remove_if(picks.begin(), picks.end(), [&](const StoredPick& p) { return p.keyword == key; }),
                picks.end());
    picks.push_back(StoredPick{key, path});
    if (picks.size() > kMostPerCategory) picks.erase(picks.begin(), picks.end() - kMostPerCategory);
    // Written while the lock is held, so two changes cannot interleave their files.
    Save(category, picks);
}

std::wstring KeywordPicks::Pick(const std::wstring& category, const std::wstring& keyword) const {
    const std::wstring key = KeyOf(keyword);
    if (key.empty()) return {};
    std::lock_guard<std::mutex> hold(lock_);
    auto found = categories_.find(category);
    if (found == categories_.end()) return {};
    const StoredPick* begun = nullptr;
    // Newest first: an exact keyword returns at once, and otherwise the newest pick whose keyword
    // begins with the key is kept. With "report"→A learned before "rep"→B, typing "re" gives B,
    // while typing "report" gives A.
    for (auto p = found->second.rbegin(); p != found->second.rend(); ++p) {
        if (p->keyword.size() < key.size() || p->keyword.compare(0, key.size(), key) != 0) continue;
        if (p->keyword.size() == key.size()) return p->path;
        if (!begun) begun = &*p;
    }
    return begun ? begun->path : std::wstring();
}

void KeywordPicks::ForgetEntry(const std::wstring& path) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& [category, picks] : categories_) {
        auto gone = std::remove_if(picks.begin(), picks.end(), [&](const StoredPick& p) { return p.path == path; });
        // A category holding no pick of the path is not rewritten.
        if (gone == picks.end()) continue;
        picks.erase(gone, picks.end());
        Save(category, picks);
    }
}

size_t KeywordPicks::ClearAll() {
    std::lock_guard<std::mutex> hold(lock_);
    size_t count = 0;
    for (auto& [category, picks] : categories_) {
        count += picks.size();
        picks.clear();
        Save(category, picks);
    }
    return count;
}

void KeywordPicks::Renamed(const std::wstring& fromPath, const std::wstring& toPath) {
    // Both paths are folded before comparing, so only picks stored in folded form follow the
    // rename.
    const std::wstring from = LowerKeepWide(fromPath);
    const std::wstring to = LowerKeepWide(toPath);
    if (from.empty() || to.empty() || from == to) return;
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& [category, picks] : categories_) {
        bool changed = false;
        for (StoredPick& p : picks) {
            if (p.path == from) p.path = to;
            else if (IsUnder(p.path, from)) p.path = to + p.path.substr(from.size());
            else continue;
            changed = true;
        }
        if (changed) Save(category, picks);
    }
}

size_t KeywordPicks::size(const std::wstring& category) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = categories_.find(category);
    return found == categories_.end() ? 0 : found->second.size();
}

int PutPickFirst(const std::wstring& category, const std::wstring& keyword, std::vector<std::wstring>& paths) {
    const std::wstring pick = KeywordPicks::Instance().Pick(category, keyword);
    if (pick.empty()) return -1;
    auto at = std::find(paths.begin(), paths.end(), pick);
    if (at != paths.end()) {
        // Moves the pick to the front and keeps the others in order: {x, y, pick, z} becomes
        // {pick, x, y, z}.
        std::rotate(paths.begin(), at, at + 1);
        return 0;
    }
    // An entry of a folder the user left out is not offered, though its file
    // is there.
    if (!IsExistingFile(pick) || IsExcludedFolder(LowerKeepWide(pick))) return -1;
    paths.insert(paths.begin(), pick);
    return 0;
}
