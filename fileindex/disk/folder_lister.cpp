/*
 * Walks a volume's folder tree and feeds each entry to the scan state as a record shaped like a
 * journal record. A stack of pending folders drives the walk. Each entry gets the next reference
 * number and names its folder's reference as its parent. Folders the filter refuses, reparse-point
 * folders and the dot entries are neither recorded nor entered.
 */
#include "fileindex/disk/folder_lister.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "fileindex/schedule/scan_state.h"
#include "fileindex/disk/usn_record.h"
#include "infra/win/handle.h"

namespace {

struct PendingFolder {
    std::wstring path;
    uint64_t reference;
};

// True only for "." and "..", which a listing returns and which would lead back into the same
// folder or the one above.
bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

win::unique_find FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    HANDLE found = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH);
    // Systems before Windows 7 know neither the basic level nor large fetch.
    if (found == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER) {
        found = ::FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
    }
    return win::unique_find(found);
}

}  // namespace

size_t ListVolumeFolders(const std::wstring& root, int drive, CScanState& state, const FolderFilter& excluded) {
    size_t taken = 0;
    // Numbers follow the root's: the first entry listed gets kRootReference + 1 (6), the next gets
    // 7, and so on in the order met.
    uint64_t nextReference = usn::kRootReference + 1;
    std::vector<PendingFolder> pending{{root, usn::kRootReference}};
    while (!pending.empty() && !CFileIndex::Instance().stopRequested()) {
        // Taken from the back, so the folder found most recently is listed next: the walk goes
        // depth first.
        PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW data;
        win::unique_find find = FindFirst(folder.path + L"*", data);
        // A folder whose listing fails is skipped; its own record was taken when its parent was
        // listed.
        if (!find) continue;
        do {
            if (IsDotEntry(data.cFileName)) continue;
            bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            std::wstring child;
            if (isFolder) {
                if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
                child = folder.path + data.cFileName + L'\\';
                if (excluded && excluded(LowerKeepWide(child))) continue;
            }
            // The number is used up even when the entry is refused, so numbers can have gaps.
            uint64_t reference = nextReference++;
            if (!state.AddListedEntry(drive, reference, folder.reference, data.dwFileAttributes, data.cFileName,
                                      std::wcslen(data.cFileName))) {
                // Every later number is larger, so once the limit is reached no further entry can
                // be taken.
                if (reference >= usn::kReferenceLimit) return taken;
                continue;
            }
            ++taken;
            if (isFolder) pending.push_back({std::move(child), reference});
        } while (::FindNextFileW(find.get(), &data));
    }
    return taken;
}
