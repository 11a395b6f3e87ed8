#pragma once
// The folders the user leaves out of the index, as the setting
// "exclude_folders" lists them ("|" between entries). An entry with a drive
// ("d:\archive") or one that begins with two backslashes is a folder: it
// holds itself and everything below it. Any other entry ("node_modules",
// ".git", "build\out") is a folder name met anywhere. Paths are tested
// folded, against a few prefixes and a small set of names, so that a test
// costs about as much as a look at the path's own backslashes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ExcludedFolders {
public:
    ExcludedFolders() = default;
    // Entries as the user wrote them; blank ones are dropped, the others
    // folded ("/" read as "\").
    explicit ExcludedFolders(const std::vector<std::wstring>& entries);

    // Splits the setting's text at "|", each entry trimmed of spaces; blank
    // entries are dropped, and an entry met again (folded) is kept once.
    static std::vector<std::wstring> Split(std::wstring_view setting);
    static std::wstring Join(const std::vector<std::wstring>& entries);
    // The entry as the list keeps it: folded, a folder with one backslash at
    // its end, a name without backslashes around it; empty when blank.
    static std::wstring Normalized(std::wstring_view entry);
    static bool IsFolderEntry(std::wstring_view normalized);

    // `path` is folded: a folder ending with a backslash, or a file. The
    // length of the first folder of it that is left out (with its
    // backslash), or 0. A file's own name is never taken for a folder.
    size_t LeftOutPart(std::wstring_view path) const;
    bool Holds(std::wstring_view path) const { return LeftOutPart(path) != 0; }
    bool empty() const { return folders_.empty() && names_.empty(); }
    // The entries, normalized, in the order given.
    const std::vector<std::wstring>& entries() const { return entries_; }

private:
    size_t FolderPart(std::wstring_view path) const;
    size_t NamePart(std::wstring_view path) const;

    std::vector<std::wstring> entries_;
    std::vector<std::wstring> folders_;  // "d:\archive\"
    std::vector<std::wstring> names_;    // "node_modules", or "build\out" with its inner backslash
    // A bit for each length (up to 63) of a name without inner backslash:
    // most folders of a path are passed over on their length alone.
    uint64_t nameLengths_ = 0;
    bool longNames_ = false;  // some name is longer, or holds a backslash
};

// The list in force for the whole program, replaced by the worker when the
// setting changes (any thread may read it).
std::shared_ptr<const ExcludedFolders> CurrentExcludedFolders();
void SetCurrentExcludedFolders(std::shared_ptr<const ExcludedFolders> folders);
// A folded folder (with a backslash at its end) or file path: true when the
// user left it or a folder above it out.
bool IsExcludedFolder(std::wstring_view foldedPath);

// The readers note each left-out folder they pass over (the first left-out
// folder of its path), so that it is listed again once its entry leaves the
// list: a name's folders can lie anywhere. At most kMostFoldersMet are kept.
constexpr size_t kMostFoldersMet = 100000;
void NoteExcludedFolderMet(std::wstring_view folder);
// The folders met that the normalized entry holds, taken out of the notes.
std::vector<std::wstring> TakeFoldersMetBy(const std::wstring& entry);
// IsExcludedFolder, and when it holds, the folder left out noted as met:
// what a reader calls for each path it may pass over.
bool LeftOutFolderMet(std::wstring_view foldedPath);
void ForgetFoldersMetForTesting();
