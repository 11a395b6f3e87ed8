/*
 * Reads the user's Recent shortcuts and sorts their targets. Existing files are classified and
 * stored with the fixed recent score. Folders modified within the configured range join a
 * recent-folder list. That list lives in one mutex-guarded state, is deduplicated by hash, and is
 * handed whole to the index after each addition. RecentItemsPass stores the files before it
 * refreshes the hot folders.
 */
#include "fileindex/schedule/recent_items.h"

#include <windows.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <ctime>
#include <deque>
#include <mutex>
#include <set>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/directory_walker.h"
#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"
#include "fileindex/index_search.h"
#include "shell/settings.h"

namespace {

constexpr int32_t kRecentScore = -200000000;

struct RecentState {
    std::mutex lock;
    std::vector<std::wstring> folders;
    // A target whose hash is already here is not added again, so each folder enters the list once.
    std::set<int32_t> hashes;
};

RecentState& Recent() {
    static RecentState state;
    return state;
}

bool ModifiedWithin(const std::wstring& path, int64_t range) {
    struct _stat64 info;
    // A folder that cannot be stat'ed counts as not recent.
    if (_wstat64(path.c_str(), &info) != 0) return false;
    return _time64(nullptr) - info.st_mtime < range;
}

void AddRecentFolder(const std::wstring& target) {
    RecentState& state = Recent();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.hashes.insert(ElfHashWide(target)).second) return;
    state.folders.push_back(LowerKeepWide(target));
    CFileIndex::Instance().SetRecentFolders(state.folders);
}

}  // namespace

std::vector<std::wstring> RecentFolders() {
    std::lock_guard<std::mutex> hold(Recent().lock);
    return Recent().folders;
}

int RecentItemsPass() {
    std::wstring recent = SpecialFolderPath(CSIDL_RECENT);
    if (recent.empty()) return -1;
    // A range in seconds, compared with the folder's modification age; 7776000 seconds is 90 days.
    int64_t range = ReadSettingInt(L"recent_time_range", 7776000);
    std::vector<std::wstring> shortcuts, files;
    CollectFiles(recent, L".lnk", shortcuts);
    for (const auto& shortcut : shortcuts) {
        std::wstring target, description;
        ResolveShortcut(shortcut, target, description);
        if (target.empty()) continue;
        if (IsExistingFile(target)) {
            files.push_back(target);
        } else if (IsExistingDirectory(target) && ModifiedWithin(target, range)) {
            AddRecentFolder(target);
        }
    }
    if (!files.empty()) StoreRecentFiles(files);
    RefreshHotFolders();
    return 0;
}

void StoreRecentFiles(const std::vector<std::wstring>& files) {
    static const wchar_t* const kCategories[] = {L"music", L"video", L"document", L"picture", L"other"};
    CFileIndex& index = CFileIndex::Instance();
    std::deque<PendingEntry> pending[5];
    for (const auto& file : files) {
        std::wstring path = LowerKeepWide(file);
        std::wstring category;
        // Paths scored -1 are not indexed and are dropped. Software files match none of the five
        // lists, so they are dropped too.
        if (index.Classify(path, false, category) == -1) continue;
        for (int i = 0; i < 5; ++i) {
            if (category == kCategories[i]) pending[i].push_back(PendingEntry{path, kRecentScore});
        }
    }
    for (int i = 0; i < 5; ++i) {
        if (!pending[i].empty()) {
            // Makes one insert per non-empty category, each into that category's own database.
            InsertRecords(index.Database(kCategories[i]), pending[i], nullptr, index.insertedCounter());
        }
    }
}
