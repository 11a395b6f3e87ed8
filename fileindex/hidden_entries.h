#pragma once
// The entries the user hid from every search ("不再显示") until restored.
// The list lives in the data folder, not in the databases, so that a rescan
// or a repair of the index brings none back: the searches leave out what it
// holds, testing only the rows they would show against a set of folded
// paths.

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

struct SoftwareHit;

class HiddenEntries {
public:
    // The program's list, read from the data folder at first use.
    static HiddenEntries& Instance();
    // A list kept in `folder` (ending in a backslash), read now.
    explicit HiddenEntries(std::wstring folder);
    HiddenEntries(const HiddenEntries&) = delete;
    HiddenEntries& operator=(const HiddenEntries&) = delete;

    // 0 when the entry was hidden (and the file written), 1 when it was
    // already, -1 for a path a line cannot hold or a file not written (the
    // list is then as it was).
    int Hide(const std::wstring& path);
    // 0 when the entry shows again, 1 when it was not hidden, -1 when the
    // file could not be written.
    int Restore(const std::wstring& path);
    // The hidden paths as they were hidden, the oldest first.
    std::vector<std::wstring> List() const;
    bool IsHidden(const std::wstring& path) const;
    // Takes the hidden ones out, the others keep their order.
    void LeaveOut(std::vector<std::wstring>& paths) const;
    void LeaveOut(std::vector<SoftwareHit>& hits) const;

private:
    bool HiddenLocked(const std::wstring& path) const;

    const std::wstring file_;
    mutable std::mutex lock_;
    std::vector<std::wstring> paths_;
    std::unordered_set<std::wstring> folded_;
};
