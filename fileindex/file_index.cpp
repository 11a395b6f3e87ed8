#include "fileindex/file_index.h"

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/index_database.h"

const wchar_t* const kFileCategories[6] = {L"software", L"music", L"video", L"document", L"picture", L"other"};

namespace {

std::wstring FoldedFolder(std::wstring folder) {
    if (folder.empty()) return folder;
    LowerKeepWideInPlace(folder);
    if (folder.back() != L'\\') folder.push_back(L'\\');
    return folder;
}

}  // namespace

CFileIndex& CFileIndex::Instance() {
    static CFileIndex index;
    return index;
}

CFileIndex::CFileIndex()
    : windowsFolder_(FoldedFolder(WindowsFolderPath())), systemFolder_(FoldedFolder(SystemFolderPath())) {}

CFileIndex::~CFileIndex() { CloseDatabases(); }

void CFileIndex::OpenDatabases() {
    CloseDatabases();
    for (const wchar_t* category : kFileCategories) databases_[category] = OpenCategoryDatabase(category);
}

void CFileIndex::CloseDatabases() {
    for (auto& [name, db] : databases_) sqlite3_close(db);
    databases_.clear();
}

sqlite3* CFileIndex::Database(const std::wstring& category) const {
    auto it = databases_.find(category);
    return it == databases_.end() ? nullptr : it->second;
}

void CFileIndex::SetRecentFolders(std::vector<std::wstring> folders) {
    std::lock_guard<std::mutex> hold(lock_);
    recentFolders_ = std::move(folders);
}

void CFileIndex::SetHotFolders(std::vector<std::wstring> folders) {
    std::lock_guard<std::mutex> hold(lock_);
    hotFolders_ = std::move(folders);
}

std::vector<std::wstring> CFileIndex::HotFolders() const {
    std::lock_guard<std::mutex> hold(lock_);
    return hotFolders_;
}

int CFileIndex::FolderBonus(const std::wstring& path) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& folder : recentFolders_) {
        if (!folder.empty() && MatchPathPattern(path, folder)) return 300;
    }
    for (const auto& folder : hotFolders_) {
        if (!folder.empty() && MatchPathPattern(path, folder)) return 300;
    }
    return 0;
}
