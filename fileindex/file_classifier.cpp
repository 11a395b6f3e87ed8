// What enters the index: the extension table, the exclusion lists and the
// decision for one path.

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "catalog/software_catalog.h"
#include "catalog/software_rules.h"
#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/file_index.h"
#include "infra/message_pump.h"
#include "infra/win/handle.h"

namespace {

// One category and the extensions, folded and with their dot, that fall into it.
struct ExtensionGroup {
    const wchar_t* category;
    std::initializer_list<const wchar_t*> extensions;
};

const ExtensionGroup kExtensionGroups[] = {
    {L"software", {L".exe"}},
    {L"music", {L".mp3"}},
    {L"video",
     {L".rmvb", L".mp4", L".wmv", L".rm", L".wma", L".asf", L".avi", L".flv", L".mpg", L".mkv", L".mov", L".movie",
      L".qt"}},
    {L"document",
     {L".doc", L".pdf", L".ppt", L".pptx", L".docx", L".xls", L".xlsx", L".vsd", L".vsdx", L".chm", L".txt"}},
    {L"picture", {L".jpg", L".bmp", L".gif", L".ico", L".img", L".png", L".jpeg"}},
    {L"other",
     {L".bas", L".c", L".cpp", L".cxx", L".h", L".hpp", L".cdr", L".col", L".dbf", L".dwg", L".dxb", L".dxf", L".der",
      L".mac", L".mdb", L".pcd", L".pcs", L".pcx", L".psd", L".flc", L".for", L".frt", L".frx", L".inc", L".rar",
      L".sln", L".dsw", L".java", L".pl", L".py"}},
};

// ASCII punctuation other than "-", ".", "_" and the two separators.
bool IsScoredPunctuation(wchar_t c) {
    return (c >= 33 && c <= 44) || (c >= 58 && c <= 64) || c == 91 || c == 93 || c == 94 || c == 96 ||
           (c >= 123 && c <= 126);
}

// True when any pattern matches through MatchPathPattern; an empty list matches nothing.
bool MatchesAny(std::wstring_view path, const std::vector<std::wstring>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::wstring& pattern) { return MatchPathPattern(path, pattern); });
}

// An empty pattern would match every path: a folder the system could not
// name is left out instead.
void AppendFolded(std::vector<std::wstring>& list, const std::wstring& folder) {
    if (!folder.empty()) list.push_back(LowerKeepWide(folder));
}

void AppendSpecial(std::vector<std::wstring>& list, int csidl) {
    std::wstring folder = SpecialFolderPath(csidl);
    // A lone backslash is dropped, as is an empty name, so neither becomes a pattern.
    if (folder != L"\\") AppendFolded(list, folder);
}

// Only drives whose recycle bin can be queried are searched for its folders.
bool HasRecycleBin(const std::wstring& root) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof(info);
    return SUCCEEDED(::SHQueryRecycleBinW(root.c_str(), &info));
}

}  // namespace

// Maps each extension to its group's name; an extension listed twice would keep the later group's
// name.
void CFileIndex::BuildExtensionTable() {
    extensions_.clear();
    for (const auto& group : kExtensionGroups) {
        for (const wchar_t* extension : group.extensions) extensions_[extension] = group.category;
    }
}

void CFileIndex::BuildGlobalList() { BuildGlobalList(FixedDrives()); }

void CFileIndex::BuildGlobalList(const std::vector<std::wstring>& driveRoots) {
    globalList_.clear();
    for (const auto& root : driveRoots) {
        if (!HasRecycleBin(root)) continue;
        for (auto& folder : RecycleBinFolders(root)) globalList_.push_back(std::move(folder));
    }
}

std::vector<std::wstring> CFileIndex::RecycleBinFolders(const std::wstring& root) {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW data{};
    // Only root entries whose name contains "Recycle" are looked at, and IsRecycleBinName picks
    // among them. Each one is kept folded and without a trailing backslash.
    win::unique_find find(::FindFirstFileW((root + L"*Recycle*").c_str(), &data));
    if (!find) return folders;
    do {
        if (IsRecycleBinName(data.cFileName)) AppendFolded(folders, root + data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
    return folders;
}

void CFileIndex::BuildPictureOtherList() {
    pictureOtherList_.clear();
    AppendSpecial(pictureOtherList_, CSIDL_WINDOWS);
    AppendSpecial(pictureOtherList_, CSIDL_PROGRAM_FILES);
    pictureOtherList_.push_back(L"\\tencent\\qq\\");
    AppendSpecial(pictureOtherList_, CSIDL_APPDATA);
    AppendFolded(pictureOtherList_, TempFolderPath());
    AppendSpecial(pictureOtherList_, CSIDL_COOKIES);
    AppendSpecial(pictureOtherList_, CSIDL_COMMON_APPDATA);
    AppendSpecial(pictureOtherList_, CSIDL_LOCAL_APPDATA);
    AppendSpecial(pictureOtherList_, CSIDL_INTERNET_CACHE);
    pictureOtherList_.push_back(L"\\windows.old\\");
}

void CFileIndex::BuildDocumentList() {
    documentList_.clear();
    AppendSpecial(documentList_, CSIDL_WINDOWS);
    AppendSpecial(documentList_, CSIDL_APPDATA);
    AppendFolded(documentList_, TempFolderPath());
    AppendSpecial(documentList_, CSIDL_COOKIES);
    AppendSpecial(documentList_, CSIDL_COMMON_APPDATA);
    AppendSpecial(documentList_, CSIDL_LOCAL_APPDATA);
    AppendSpecial(documentList_, CSIDL_INTERNET_CACHE);
    documentList_.push_back(L"\\windows.old\\");
}

void CFileIndex::ImportSoftwareFolders(const std::vector<std::wstring>& folders) {
    for (const auto& given : folders) {
        if (given.empty()) continue;
        std::wstring folder = LowerKeepWide(given);
        // Duplicates are found by the hash of the folded text, so a folder whose hash is already
        // held is skipped. The system folder is never added.
        int32_t hash = ElfHashWide(folder);
        if (softwareFolderHashes_.count(hash)) continue;
        if (folder == systemFolder_) continue;
        softwareFolderHashes_.insert(hash);
        softwareFolders_.push_back(std::move(folder));
    }
}

void CFileIndex::ImportCatalogFolders() {
    std::vector<std::wstring> folders;
    CSoftwareCatalog::Instance().TakeFolders(folders);
    ImportSoftwareFolders(folders);
}

void CFileIndex::SetListsForTesting(std::vector<std::wstring> global, std::vector<std::wstring> pictureOther,
                                    std::vector<std::wstring> document) {
    globalList_ = std::move(global);
    pictureOtherList_ = std::move(pictureOther);
    documentList_ = std::move(document);
}

namespace {

// The walk of SplitAndScore over views: nothing is copied.
int32_t ScoreParts(std::wstring_view path, std::wstring_view& extension, std::wstring_view& baseName) {
    extension = {};
    baseName = {};
    // Kept 64-bit and clamped on return, because many punctuation marks near the start of a long
    // name can sum past INT32_MAX.
    int64_t score = 0;
    size_t dot = std::wstring_view::npos;
    size_t stop = 0;  // index just after the separator, or 0
    // Walks back from the end and stops at the first separator, so only the file's own name is
    // scored and searched for a dot.
    for (size_t i = path.size(); i-- > 0;) {
        wchar_t c = path[i];
        if (c == L'\\' || c == L'/') {
            stop = i + 1;
            break;
        }
        // Only the first dot met from the end, which is the name's last dot, starts the extension.
        if (c == L'.' && dot == std::wstring_view::npos) dot = i;
        // A name at position 0 has no folder before it: nothing to divide by.
        if (IsScoredPunctuation(c) && i > 0) score += static_cast<int64_t>(c) * 100000 / static_cast<int64_t>(i);
    }
    // Example, "c:\a!.txt": the dot sits at 5, and "!" (33) at 4 adds 33 × 100000 / 4 = 825000.
    // The backslash at 2 ends the walk with stop 3, giving extension ".txt" and base name "a!".
    // Without a dot, both stay empty.
    if (dot != std::wstring_view::npos) {
        extension = path.substr(dot);
        baseName = path.substr(stop, dot - stop);
    }
    return static_cast<int32_t>(std::min<int64_t>(score, INT32_MAX));
}

}  // namespace

int32_t CFileIndex::SplitAndScore(const std::wstring& path, std::wstring& extension, std::wstring& baseName) {
    std::wstring_view ext, base;
    int32_t score = ScoreParts(path, ext, base);
    extension = ext;
    baseName = base;
    return score;
}

bool CFileIndex::HasIndexedExtension(std::wstring_view name) const {
    std::wstring_view extension, baseName;
    ScoreParts(name, extension, baseName);
    return extensions_.find(extension) != extensions_.end();
}

int32_t CFileIndex::Classify(const std::wstring& path, bool scanning, std::wstring& category) {
    const std::wstring* found = nullptr;
    int32_t score = Classify(std::wstring_view(path), scanning, found);
    if (found) category = *found;
    return score;
}

int32_t CFileIndex::Classify(std::wstring_view path, bool scanning, const std::wstring*& category) {
    // A scan's folders were tested as they were read, the rest's here.
    if (!scanning && LeftOutFolderMet(path)) return -1;
    std::wstring_view extension, baseName;
    int32_t score = ScoreParts(path, extension, baseName);
    // Outside a scan, a shortcut never enters the index. Unless its base name is on the no-use
    // list, it is posted to the message pump and refused; otherwise the extension lookup below
    // refuses it.
    if (!scanning && extension == L".lnk" && !CSoftwareRules::Instance().IsNoUse(std::wstring(baseName))) {
        PostShortcut(std::wstring(path));
        return -1;
    }
    auto found = extensions_.find(extension);
    if (found == extensions_.end()) return -1;
    if (MatchesAny(path, globalList_)) return -1;
    // The category points into extensions_ and stays valid until the table is rebuilt. It is set
    // before the folder lists are checked, so it is also set for a path refused below.
    category = &found->second;
    const std::wstring& name = found->second;
    // Only pictures and other files carry the name's punctuation score; every kept path of another
    // category scores 0, and -1 always means left out.
    if (name == L"picture" || name == L"other") return MatchesAny(path, pictureOtherList_) ? -1 : score;
    if (name == L"document") return MatchesAny(path, documentList_) ? -1 : 0;
    if (name == L"software") return IsExcludedSoftware(std::wstring(path), std::wstring(baseName)) ? -1 : 0;
    return 0;
}

bool CFileIndex::IsExcludedSoftware(const std::wstring& path, const std::wstring& baseName) const {
    CSoftwareRules& rules = CSoftwareRules::Instance();
    if (rules.IsExcludedPath(path)) return true;
    if (rules.IsNoUse(baseName)) return true;
    if (!PassesWindowsFolderRule(path)) return true;
    return MatchesAny(path, softwareFolders_);
}

// Below the Windows folder only programs directly inside a system32 folder
// are worth offering.
bool CFileIndex::PassesWindowsFolderRule(const std::wstring& path) const {
    // With no known Windows folder, every path passes. With "c:\windows\",
    // "c:\windows\system32\calc.exe" passes, while "c:\windows\system32\drivers\x.exe" and
    // "c:\windows\notepad.exe" do not.
    if (windowsFolder_.empty()) return true;
    size_t at = path.find(windowsFolder_);
    if (at == std::wstring::npos) return true;
    static const std::wstring kSystem32 = L"system32\\";
    size_t sys = path.find(kSystem32, at + windowsFolder_.size());
    if (sys == std::wstring::npos) return false;
    return path.find(L'\\', sys + kSystem32.size()) == std::wstring::npos;
}

void CFileIndex::PostShortcut(const std::wstring& path) {
    // At least MAX_PATH characters, zero-filled, so the copied path always ends in a zero.
    size_t size = std::max<size_t>(MAX_PATH, path.size() + 1);
    wchar_t* buffer = new (std::nothrow) wchar_t[size]();
    if (!buffer) return;
    std::memcpy(buffer, path.c_str(), path.size() * sizeof(wchar_t));
    // When Post answers 0, the buffer is not freed here and goes with the message; on any other
    // answer it is freed.
    if (CPwMessagePump::Instance()->Post(kShortcutChannel, kShortcutFoundCode, reinterpret_cast<intptr_t>(buffer)) != 0)
        delete[] buffer;
}
