/*
 * Holds the left-out folders as normalized entries and answers how much of a folded path falls
 * inside one of them. An entry with a drive or a "\\" prefix is a folder prefix. Every other entry
 * is a name, matched against each folder piece of a path, and a bit mask of their lengths filters
 * short names first. One process-wide snapshot is swapped under a lock. LeftOutFolderMet records
 * each left-out folder it meets, so TakeFoldersMetBy can hand back the ones a given entry covers.
 */
#include "fileindex/disk/excluded_folders.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "catalog/sysinfo/text.h"

namespace {

// Names shorter than this fit the 64-bit mask of lengths; longer ones are searched by substring.
constexpr size_t kShortName = 64;

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

// Only spaces and tabs are trimmed.
std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool HasDrive(std::wstring_view entry) {
    return entry.size() >= 2 && entry[1] == L':' &&
           ((entry[0] >= L'a' && entry[0] <= L'z') || (entry[0] >= L'A' && entry[0] <= L'Z'));
}

}  // namespace

// Example: " D:/Temp " becomes "d:\temp\", and "\Temp\" becomes "temp". An entry of nothing but
// backslashes gives an empty string, which Split, AddExcludedFolder and the constructor skip as
// blank.
std::wstring ExcludedFolders::Normalized(std::wstring_view entry) {
    std::wstring text(Trimmed(entry));
    std::replace(text.begin(), text.end(), L'/', L'\\');
    LowerKeepWideInPlace(text);
    if (IsFolderEntry(text)) {
        // The trailing backslash makes "d:\x\" a prefix of paths inside it but not of "d:\xy\".
        if (text.back() != L'\\') text.push_back(L'\\');
        return text;
    }
    size_t first = text.find_first_not_of(L'\\');
    if (first == std::wstring::npos) return {};
    size_t last = text.find_last_not_of(L'\\');
    std::wstring name = text.substr(first, last - first + 1);
    // Without its backslashes a name may spell a drive ("\d:\x"): it is then
    // that folder, or it would be tested as a folder without its backslash
    // and hold "d:\xy" too.
    if (IsFolderEntry(name)) name.push_back(L'\\');
    return name;
}

bool ExcludedFolders::IsFolderEntry(std::wstring_view normalized) {
    return HasDrive(normalized) || normalized.substr(0, 2) == L"\\\\";
}

std::vector<std::wstring> ExcludedFolders::Split(std::wstring_view setting) {
    std::vector<std::wstring> entries;
    std::set<std::wstring> seen;
    // `<=` also visits the piece after a final bar, so an empty setting yields one empty piece,
    // dropped as blank. Among duplicates, the first spelling is kept.
    for (size_t start = 0; start <= setting.size();) {
        size_t bar = setting.find(L'|', start);
        if (bar == std::wstring_view::npos) bar = setting.size();
        std::wstring_view entry = Trimmed(setting.substr(start, bar - start));
        std::wstring normalized = Normalized(entry);
        if (!normalized.empty() && seen.insert(normalized).second) entries.emplace_back(entry);
        start = bar + 1;
    }
    return entries;
}

std::wstring ExcludedFolders::Join(const std::vector<std::wstring>& entries) {
    std::wstring text;
    for (const std::wstring& entry : entries) {
        if (!text.empty()) text.push_back(L'|');
        text += entry;
    }
    return text;
}

ExcludedFolders::ExcludedFolders(const std::vector<std::wstring>& entries) {
    for (const std::wstring& given : entries) {
        std::wstring entry = Normalized(given);
        if (entry.empty() || std::find(entries_.begin(), entries_.end(), entry) != entries_.end()) continue;
        entries_.push_back(entry);
        // Folder entries are tested only as prefixes, never as names.
        if (IsFolderEntry(entry)) {
            folders_.push_back(entry);
            continue;
        }
        if (entry.size() < kShortName && entry.find(L'\\') == std::wstring::npos) {
            // Example: "temp" sets bit 4, so NamePart compares only four-letter pieces with the
            // names.
            nameLengths_ |= uint64_t{1} << entry.size();
        } else {
            // Names with a backslash, or of 64 characters or more, take the substring search
            // instead.
            longNames_ = true;
        }
        names_.push_back(std::move(entry));
    }
}

// Returns the length of the shortest matching folder, trailing backslash included, or 0. Example:
// folders "d:\a\" and "d:\a\b\" both hold "d:\a\b\c.txt", and 5 is returned.
size_t ExcludedFolders::FolderPart(std::wstring_view path) const {
    size_t part = 0;
    for (const std::wstring& folder : folders_) {
        if (path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            (part == 0 || folder.size() < part)) {
            part = folder.size();
        }
    }
    return part;
}

// The folders of a path are the pieces before each backslash; the first of
// them that a name holds ends the part left out.
size_t ExcludedFolders::NamePart(std::wstring_view path) const {
    // The piece after the last backslash is the file's own name and is never tested.
    size_t limit = path.rfind(L'\\');
    if (limit == std::wstring_view::npos) return 0;
    size_t part = 0;
    if (nameLengths_ != 0) {
        // When find returns npos it exceeds limit, which ends the loop.
        for (size_t start = 0, end; (end = path.find(L'\\', start)) <= limit; start = end + 1) {
            size_t length = end - start;
            if (length >= kShortName || !(nameLengths_ >> length & 1)) continue;
            std::wstring_view folder = path.substr(start, length);
            if (std::find(names_.begin(), names_.end(), folder) != names_.end()) {
                part = end + 1;
                break;
            }
        }
    }
    if (!longNames_) return part;
    std::wstring_view folders = path.substr(0, limit + 1);
    for (const std::wstring& name : names_) {
        if (name.size() < kShortName && name.find(L'\\') == std::wstring::npos) continue;
        for (size_t at = folders.find(name); at != std::wstring_view::npos; at = folders.find(name, at + 1)) {
            size_t end = at + name.size();
            // Example: the name "a\b" in "x:\a\b\" sits at 3 with a backslash on both sides,
            // giving 7; in "x:\xa\b\" it fails the left test.
            bool whole = (at == 0 || folders[at - 1] == L'\\') && end < folders.size() && folders[end] == L'\\';
            if (!whole) continue;
            // The earliest whole occurrence of each name counts, and the smallest result over all
            // names and the short-name pass wins.
            if (part == 0 || end + 1 < part) part = end + 1;
            break;
        }
    }
    return part;
}

size_t ExcludedFolders::LeftOutPart(std::wstring_view path) const {
    if (empty()) return 0;
    size_t byFolder = folders_.empty() ? 0 : FolderPart(path);
    size_t byName = names_.empty() ? 0 : NamePart(path);
    // When only one side matched, the sum is that side's length.
    if (byFolder == 0 || byName == 0) return byFolder + byName;
    return std::min(byFolder, byName);
}

namespace {

struct Shared {
    std::mutex lock;
    // The snapshot is never null, because the setter replaces null with an empty set; callers can
    // use it without a check.
    std::shared_ptr<const ExcludedFolders> current = std::make_shared<const ExcludedFolders>();
    std::set<std::wstring> met;
};

Shared& State() {
    static Shared shared;
    return shared;
}

}  // namespace

// The pointer is copied under the lock, so the caller keeps its snapshot even after a later
// replacement.
std::shared_ptr<const ExcludedFolders> CurrentExcludedFolders() {
    Shared& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.current;
}

void SetCurrentExcludedFolders(std::shared_ptr<const ExcludedFolders> folders) {
    if (!folders) folders = std::make_shared<const ExcludedFolders>();
    Shared& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.current = std::move(folders);
}

bool IsExcludedFolder(std::wstring_view foldedPath) { return CurrentExcludedFolders()->Holds(foldedPath); }

void NoteExcludedFolderMet(std::wstring_view folder) {
    Shared& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Once kMostFoldersMet folders are recorded, new ones are dropped; a folder already recorded
    // is kept only once.
    if (s.met.size() < kMostFoldersMet) s.met.emplace(folder);
}

std::vector<std::wstring> TakeFoldersMetBy(const std::wstring& entry) {
    // Built before the lock is taken, and it holds only `entry`, so a met folder is taken only
    // when that entry alone would leave it out.
    ExcludedFolders one({entry});
    std::vector<std::wstring> taken;
    Shared& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    for (auto it = s.met.begin(); it != s.met.end();) {
        if (one.Holds(*it)) {
            taken.push_back(*it);
            it = s.met.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool LeftOutFolderMet(std::wstring_view foldedPath) {
    size_t part = CurrentExcludedFolders()->LeftOutPart(foldedPath);
    // What is recorded is the left-out folder itself, the prefix up to its trailing backslash, not
    // the whole path.
    if (part != 0) NoteExcludedFolderMet(foldedPath.substr(0, part));
    return part != 0;
}

void ForgetFoldersMetForTesting() {
    Shared& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.met.clear();
}
