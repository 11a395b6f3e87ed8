#pragma once
// The entries the user opened for a keyword, learned per category: the next
// time that keyword is typed (trimmed, ASCII letters lowered) its entry
// comes first; for a keyword that only begins learned ones, the entry of
// the most recently used of them. Kept in the data folder, a file per
// category, at most kMostPerCategory each (the least recently used go
// first), and rewritten whole at every change.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fileindex/picks_file.h"

class KeywordPicks {
public:
    static constexpr size_t kMostPerCategory = 2000;

    // The program's picks, read from the data folder at first use.
    static KeywordPicks& Instance();
    // Picks kept in `folder` (ending in a backslash), read now.
    explicit KeywordPicks(std::wstring folder);
    KeywordPicks(const KeywordPicks&) = delete;
    KeywordPicks& operator=(const KeywordPicks&) = delete;

    // `path` was opened with `keyword` in the box; a pick the keyword had
    // before is replaced.
    void Learn(const std::wstring& category, const std::wstring& keyword, const std::wstring& path);
    // The entry to put first for `keyword`, or an empty text.
    std::wstring Pick(const std::wstring& category, const std::wstring& keyword) const;
    // The picks of one entry, in every category ("清除使用记录" and a
    // hidden entry).
    void ForgetEntry(const std::wstring& path);
    // Every pick of every category ("清除学习记录"); how many there were.
    size_t ClearAll();
    // A file or folder renamed from `from` to `to` (full paths, folded
    // here): the picks of the entries under it follow.
    void Renamed(const std::wstring& from, const std::wstring& to);
    size_t size(const std::wstring& category) const;

    // How a keyword is compared: trimmed of spaces, ASCII letters lowered.
    static std::wstring KeyOf(const std::wstring& keyword);

private:
    // Oldest first.
    using Picks = std::vector<StoredPick>;
    void Save(const std::wstring& category, const Picks& picks) const;

    const std::wstring folder_;
    mutable std::mutex lock_;
    std::map<std::wstring, Picks> categories_;
};

// Puts the learned pick for `keyword` first among `paths`, the others in
// their order; a pick not among them comes first only while its file
// exists. 0 when a pick was put first, -1 when there is none to show.
int PutPickFirst(const std::wstring& category, const std::wstring& keyword, std::vector<std::wstring>& paths);
