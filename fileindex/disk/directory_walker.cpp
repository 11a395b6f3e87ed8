/*
 * Walks folders slowly, one per call of WalkStep, breadth first. PrepareWalk seeds the queue with
 * special folders and the folders named by recent shortcuts, then appends the queue that an
 * earlier run saved. Each step lists the front folder unless it is excluded: its subfolders go to
 * the back of the queue and its files into found_, which is then handed to the caller. When the
 * queue runs dry, the next root of ring_ is taken in turn, so a non-empty ring keeps the walk
 * going forever. The queue is written to the snapshot file about every 30 seconds and read back by
 * the next PrepareWalk.
 */
#include "fileindex/disk/directory_walker.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <sys/stat.h>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/disk/folder_pattern.h"
#include "infra/data_folder.h"
#include "infra/win/file_replace.h"
#include "infra/win/handle.h"
#include "shell/settings.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Calls `entry` for every entry of `folder` but "." and "..".
template <typename Entry>
void ForEachEntry(const std::wstring& folder, Entry entry) {
    // `folder` must end in a backslash, since the pattern is appended right after it; a folder
    // that cannot be opened yields no entries.
    WIN32_FIND_DATAW data;
    win::unique_find find(::FindFirstFileW((folder + L"*.*").c_str(), &data));
    if (!find) return;
    do {
        if (!IsDotEntry(data.cFileName)) entry(data);
    } while (::FindNextFileW(find.get(), &data));
}

bool IsFolder(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
// Junctions and links are not entered: they lead back into trees already
// walked, some of them into themselves.
bool IsLink(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// With no stored timestamp, the default is the time of the first call in this process. On a first
// run, only shortcuts touched from then on bring their folders in.
int LastRecentTimestamp() {
    static const int startTime = static_cast<int>(_time64(nullptr));
    return ReadSettingInt(L"last_recent_timestamp", startTime);
}

}  // namespace

// Subfolder paths get a trailing backslash before the recursion, which keeps ForEachEntry's
// pattern valid; the recursion goes as deep as the folder tree.
void CollectFiles(const std::wstring& folder, const std::wstring& extension, std::vector<std::wstring>& list) {
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        std::wstring path = folder + data.cFileName;
        if (!IsFolder(data)) {
            if (HasExtension(path, extension)) list.push_back(std::move(path));
        } else if (!IsLink(data)) {
            CollectFiles(path + L"\\", extension, list);
        }
    });
}

// Subfolders are appended to the back of the deque, so when it is the walk queue the walk stays
// breadth first.
void ListFolder(const std::wstring& folder, const std::wstring& extension, std::vector<std::wstring>& files,
                std::deque<std::wstring>& subfolders) {
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        std::wstring path = folder + data.cFileName;
        if (!IsFolder(data)) {
            if (HasExtension(path, extension)) files.push_back(std::move(path));
        } else if (!IsLink(data)) {
            subfolders.push_back(path + L"\\");
        }
        ::Sleep(5);
    });
}

// Special and shortcut folders are queued before the saved queue is loaded, so they come first
// after a restart. The data folder's trailing backslash is dropped before the file name is joined
// to it.
void CDirectoryWalker::PrepareWalk(const std::vector<std::wstring>& otherRoots) {
    std::wstring data = DataFolderPath();
    if (!data.empty() && data.back() == L'\\') data.pop_back();
    EnsureDirectory(data);
    snapshotPath_ = data + L"\\snappath.dat";
    ring_ = otherRoots;
    cursor_ = 0;
    SeedWalkQueue();
    LoadWalkQueue();
}

void CDirectoryWalker::SetExclusions(std::vector<std::wstring> walker, std::vector<std::wstring> recycleBins) {
    excludes_ = std::move(walker);
    recycleBins_ = std::move(recycleBins);
}

// LeftOutFolderMet is asked last, so a folder already caught by the walker's own list or the
// recycle-bin list is not recorded as met.
bool CDirectoryWalker::IsExcluded(const std::wstring& foldedFolder) const {
    return IsFolderWithinAny(foldedFolder, excludes_) || IsFolderWithinAny(foldedFolder, recycleBins_) ||
           LeftOutFolderMet(foldedFolder);
}

void CDirectoryWalker::SeedWalkQueue() {
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_MYMUSIC, CSIDL_MYVIDEO, CSIDL_PERSONAL, CSIDL_MYPICTURES,
                      CSIDL_COMMON_VIDEO, CSIDL_COMMON_PICTURES, CSIDL_COMMON_MUSIC, CSIDL_COMMON_DOCUMENTS,
                      CSIDL_COMMON_DESKTOPDIRECTORY}) {
        // Paths go in as returned; an empty one is skipped later by WalkStep.
        queue_.push_back(SpecialFolderPath(csidl));
    }
    std::wstring recent = SpecialFolderPath(CSIDL_RECENT);
    if (recent.empty()) return;
    int since = LastRecentTimestamp();
    std::vector<std::wstring> shortcuts;
    CollectFiles(recent, L".lnk", shortcuts);
    for (const auto& shortcut : shortcuts) {
        std::wstring target, description;
        ResolveShortcut(shortcut, target, description);
        // A shortcut whose target cannot be resolved is skipped. An existing file goes straight to
        // found_ and is handed over by the next step.
        if (target.empty()) continue;
        if (IsExistingFile(target)) {
            found_.push_back(target);
        } else if (IsExistingDirectory(target) && !::PathIsRootW(target.c_str())) {
            struct _stat64 info;
            // A folder target is queued only when its shortcut changed at or after the last
            // seeding, or when the shortcut's time cannot be read. Drive roots are never queued
            // here.
            if (_wstat64(shortcut.c_str(), &info) != 0 || info.st_mtime >= since) {
                AppendBackslash(target);
                queue_.push_back(target);
            }
        }
    }
    // The stamp is written after the scan, so the next run considers only shortcuts changed from
    // now on.
    WriteSettingInt(L"last_recent_timestamp", static_cast<int>(_time64(nullptr)));
}

void CDirectoryWalker::LoadWalkQueue() {
    // OPEN_ALWAYS creates an empty file when none exists, and that file then loads nothing.
    win::unique_file file(::CreateFileW(snapshotPath_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    LARGE_INTEGER size{};
    // A file of 256 KiB or more is ignored whole, leaving only the seeded folders.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart >= static_cast<LONGLONG>(kMaxSnapshotBytes)) return;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && !::ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr)) return;
    text.resize(read);
    size_t start = 0;
    // Only lines ended by "\r\n" are taken; a trailing piece without it is dropped.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        queue_.push_back(GbkToWide(std::string_view(text).substr(start, end - start)));
    }
}

void CDirectoryWalker::SaveWalkQueue() {
    // An empty queue removes the file, so the next start loads nothing stale.
    if (queue_.empty()) {
        ::DeleteFileW(snapshotPath_.c_str());
        return;
    }
    std::string text;
    for (const auto& folder : queue_) text += WideToGbk(folder) + "\r\n";
    // Replaced whole: a crash mid-write must not leave half a queue behind.
    (void)ReplaceFileWhole(snapshotPath_, text);
}

void CDirectoryWalker::WalkStep(std::deque<std::wstring>& newPaths) {
    if (queue_.empty() && !ring_.empty()) {
        if (cursor_ >= ring_.size()) cursor_ = 0;
        queue_.push_back(ring_[cursor_++]);
    }
    clock_t now = clock();
    // clock() counts milliseconds on the Windows CRT, so this saves once more than 30 s have
    // passed. lastSave_ starts at 0, so the first save comes after the process has run 30 s.
    if ((now - lastSave_) / 1000.0 > 30) {
        SaveWalkQueue();
        lastSave_ = now;
    }
    if (!queue_.empty()) {
        std::wstring folder = std::move(queue_.front());
        queue_.pop_front();
        // The exclusion test takes the lowercased path, as IsExcluded expects folded input.
        if (!folder.empty() && !IsExcluded(LowerKeepWide(folder))) ListFolder(folder, L"*", found_, queue_);
    }
    // Targets of Recent shortcuts are handed over even when no folder is left.
    for (auto& path : found_) newPaths.push_back(std::move(path));
    found_.clear();
}

// One walker serves the whole process and is made on first use.
CDirectoryWalker& DirectoryWalker() {
    static CDirectoryWalker walker;
    return walker;
}

void PrepareWalk(const std::vector<std::wstring>& otherRoots) { DirectoryWalker().PrepareWalk(otherRoots); }
void WalkStep(std::deque<std::wstring>& newPaths) { DirectoryWalker().WalkStep(newPaths); }
bool WalkerHasWork() { return DirectoryWalker().HasWork(); }
