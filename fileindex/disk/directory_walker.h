#pragma once
// The slow incremental walker: one folder per catalog pass, breadth first,
// over the user's own folders, the folders of new Recent shortcuts and the
// fixed volumes that are not NTFS. Its queue survives restarts in
// "snappath.dat" (code page 936, one folder per "\r\n" line).

#include <ctime>
#include <deque>
#include <string>
#include <vector>

// Recursive, depth first; `extension` is "*" or an extension with its dot.
void CollectFiles(const std::wstring& folder, const std::wstring& extension, std::vector<std::wstring>& list);
// One level: matching files to `files`, folders (with a backslash) to
// `subfolders`; 5 ms pause after every entry so the walk stays invisible.
void ListFolder(const std::wstring& folder, const std::wstring& extension, std::vector<std::wstring>& files,
                std::deque<std::wstring>& subfolders);

class CDirectoryWalker {
public:
    static constexpr size_t kMaxSnapshotBytes = 262144;

    void PrepareWalk(const std::vector<std::wstring>& otherRoots);
    void SetExclusions(std::vector<std::wstring> walker, std::vector<std::wstring> recycleBins);
    // True for a folded folder path (trailing backslash) the walker never lists.
    bool IsExcluded(const std::wstring& foldedFolder) const;

    void SeedWalkQueue();
    void LoadWalkQueue();
    void SaveWalkQueue();
    // Lists the next folder; what it found goes to the end of `newPaths`.
    void WalkStep(std::deque<std::wstring>& newPaths);
bool WalkerHasWork();
    // True while a step would list a folder or hand over files: the worker
    // then keeps the walker's pace instead of sleeping until something happens.
    bool HasWork() const { return !queue_.empty() || !ring_.empty() || !found_.empty(); }

    std::deque<std::wstring>& queue() { return queue_; }
    std::vector<std::wstring>& foundFiles() { return found_; }
    void SetSnapshotPath(std::wstring path) { snapshotPath_ = std::move(path); }
    const std::wstring& snapshotPath() const { return snapshotPath_; }
    void SetLastSaveTime(clock_t when) { lastSave_ = when; }

private:
    std::deque<std::wstring> queue_;
    std::vector<std::wstring> ring_;
    size_t cursor_ = 0;
    std::vector<std::wstring> excludes_;
    std::vector<std::wstring> recycleBins_;
    std::vector<std::wstring> found_;
    std::wstring snapshotPath_;
    clock_t lastSave_ = 0;
};

// The walker of the worker thread.
CDirectoryWalker& DirectoryWalker();
void PrepareWalk(const std::vector<std::wstring>& otherRoots);
void WalkStep(std::deque<std::wstring>& newPaths);
bool WalkerHasWork();
