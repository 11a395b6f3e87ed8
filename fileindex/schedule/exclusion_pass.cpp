#include "fileindex/schedule/exclusion_pass.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/file_index.h"
#include "fileindex/store/folder_removal.h"
#include "infra/data_folder.h"
#include "infra/diag_log.h"
#include "infra/win/file_replace.h"
#include "infra/win/handle.h"
#include "shell/settings.h"

namespace {

struct Followed {
    bool loaded = false;
    std::wstring text;
    // Entries some of whose rows a database did not give up yet.
    std::vector<std::wstring> unremoved;
};

// The list whose rows are out of the databases, kept across runs, so that a
// start does not read every table again for the same list: "exclude_folders"
// as last applied, UTF-8.
std::wstring AppliedFile() { return DataFolderPath() + L"exclude_folders.applied"; }

std::wstring ReadApplied() {
    win::unique_file file(::CreateFileW(AppliedFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    char bytes[16384];
    DWORD read = 0;
    if (!file || !::ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr)) return {};
    return Utf8ToWide(std::string_view(bytes, read));
}

Followed& State() {
    static Followed followed;
    return followed;
}

bool Holds(const std::vector<std::wstring>& entries, const std::wstring& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// The folder each removed row lay in is noted as met, so that taking the
// entry out of the list again knows where to list.
bool RemoveRows(const std::vector<std::wstring>& entries) {
    const ExcludedFolders these(entries);
    CFileIndex& index = CFileIndex::Instance();
    const DWORD start = ::GetTickCount();
    bool ok = true;
    size_t rows = 0;
    for (const wchar_t* category : kFileCategories) {
        sqlite3* db = index.Database(category);
        if (!db) continue;
        int done = DeleteRowsLeftOut(db, entries, [&](std::string_view path) {
            ++rows;
            std::wstring wide = Utf8ToWide(path);
            if (size_t part = these.LeftOutPart(wide)) NoteExcludedFolderMet(std::wstring_view(wide).substr(0, part));
        });
        if (done != 0) ok = false;
    }
    DiagLog(L"exclusion|" + ExcludedFolders::Join(entries) + L" left out, rows removed=" + std::to_wstring(rows) +
            L" in " + std::to_wstring(::GetTickCount() - start) + L" ms" +
            (ok ? L"" : L", some kept by a database, tried again"));
    return ok;
}

// Each folder once: one that lies below another is listed with it.
void ListAgain(const std::wstring& entry, const ExcludedFolders& now, std::deque<std::wstring>& walkQueue) {
    std::vector<std::wstring> folders = TakeFoldersMetBy(entry);
    if (ExcludedFolders::IsFolderEntry(entry)) folders.push_back(entry);
    std::sort(folders.begin(), folders.end());
    size_t listed = 0;
    std::wstring last;
    for (const std::wstring& folder : folders) {
        if (!last.empty() && folder.compare(0, last.size(), last) == 0) continue;
        if (now.Holds(folder) || !IsExistingDirectory(folder)) continue;
        walkQueue.push_front(folder);
        last = folder;
        ++listed;
    }
    DiagLog(L"exclusion|" + entry + L" indexed again, folders listed=" + std::to_wstring(listed));
}

}  // namespace

int FollowExcludedFolders(std::deque<std::wstring>& walkQueue) {
    Followed& s = State();
    std::wstring text = ReadSettingString(L"exclude_folders", L"");
    if (s.loaded && text == s.text && s.unremoved.empty()) return 0;
    auto now = std::make_shared<const ExcludedFolders>(ExcludedFolders::Split(text));
    std::shared_ptr<const ExcludedFolders> before =
        s.loaded ? CurrentExcludedFolders() : std::make_shared<const ExcludedFolders>(ExcludedFolders::Split(ReadApplied()));
    // The readers skip the new folders from here on.
    SetCurrentExcludedFolders(now);
    std::vector<std::wstring> remove;
    for (const std::wstring& entry : s.unremoved) {
        if (Holds(now->entries(), entry)) remove.push_back(entry);
    }
    for (const std::wstring& entry : now->entries()) {
        if (!Holds(before->entries(), entry) && !Holds(remove, entry)) remove.push_back(entry);
    }
    for (const std::wstring& entry : before->entries()) {
        if (!Holds(now->entries(), entry)) ListAgain(entry, *now, walkQueue);
    }
    s.unremoved.clear();
    if (!remove.empty() && !RemoveRows(remove)) s.unremoved = remove;
    // A list not written as applied is applied again at the next start.
    if (s.unremoved.empty() && text != ReadApplied()) (void)ReplaceFileWhole(AppliedFile(), WideToUtf8(text));
    s.text = std::move(text);
    s.loaded = true;
    return s.unremoved.empty() ? 0 : -1;
}

void ResetExcludedFoldersForTesting() {
    State() = Followed{};
    SetCurrentExcludedFolders(nullptr);
    ForgetFoldersMetForTesting();
}
