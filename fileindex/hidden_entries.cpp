// The hidden entries in memory, and their file rewritten at each change.

#include "fileindex/hidden_entries.h"

#include <algorithm>

#include "catalog/software_hit.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/hidden_entries_file.h"
#include "infra/data_folder.h"

HiddenEntries& HiddenEntries::Instance() {
    // The file is read only on the first call. After that, the list lives in memory and is written
    // back on each change.
    static HiddenEntries entries(DataFolderPath());
    return entries;
}

HiddenEntries::HiddenEntries(std::wstring folder)
    : file_(HiddenEntriesFilePath(folder)), paths_(ReadHiddenEntriesFile(file_)) {
    for (const std::wstring& path : paths_) folded_.insert(LowerKeepWide(path));
}

int HiddenEntries::Hide(const std::wstring& path) {
    // The path is checked before taking the lock, so a path a line cannot hold never touches the
    // list.
    if (!IsHideablePath(path)) return -1;
    std::lock_guard<std::mutex> hold(lock_);
    std::wstring folded = LowerKeepWide(path);
    // Matching is on the folded form, so hiding "C:\A.exe" when "c:\a.exe" is already hidden
    // returns 1.
    if (folded_.count(folded)) return 1;
    std::vector<std::wstring> next = paths_;
    next.push_back(path);
    // The file is written first and memory changed only after, so a failed write leaves both as
    // they were.
    if (WriteHiddenEntriesFile(file_, next) != 0) return -1;
    paths_ = std::move(next);
    folded_.insert(std::move(folded));
    return 0;
}

int HiddenEntries::Restore(const std::wstring& path) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::wstring folded = LowerKeepWide(path);
    if (!folded_.count(folded)) return 1;
    std::vector<std::wstring> next;
    for (const std::wstring& p : paths_) {
        // This drops every stored spelling whose folded form matches.
        if (LowerKeepWide(p) != folded) next.push_back(p);
    }
    if (WriteHiddenEntriesFile(file_, next) != 0) return -1;
    paths_ = std::move(next);
    folded_.erase(folded);
    return 0;
}

std::vector<std::wstring> HiddenEntries::List() const {
    std::lock_guard<std::mutex> hold(lock_);
    return paths_;
}

// The caller must already hold lock_.
bool HiddenEntries::HiddenLocked(const std::wstring& path) const { return folded_.count(LowerKeepWide(path)) != 0; }

bool HiddenEntries::IsHidden(const std::wstring& path) const {
    std::lock_guard<std::mutex> hold(lock_);
    return HiddenLocked(path);
}

void HiddenEntries::LeaveOut(std::vector<std::wstring>& paths) const {
    std::lock_guard<std::mutex> hold(lock_);
    // With nothing hidden, the input is returned untouched without folding any path.
    if (folded_.empty()) return;
    paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const std::wstring& p) { return HiddenLocked(p); }),
                paths.end());
}

void HiddenEntries::LeaveOut(std::vector<SoftwareHit>& hits) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (folded_.empty()) return;
    hits.erase(std::remove_if(hits.begin(), hits.end(), [&](const SoftwareHit& h) { return HiddenLocked(h.target); }),
               hits.end());
}
