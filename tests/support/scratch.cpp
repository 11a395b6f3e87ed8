/*
 * Builds the scratch folders that tests use. The constructor makes a uniquely named folder under
 * the temp folder's "quendo-tests" folder, and the destructor deletes that tree. ScratchDataFolder
 * also points the program's data folder at it and clears the override with an empty path when it
 * ends. ReadFileBytes and WriteFileBytes handle raw bytes, so tests can compare and plant exact
 * file contents.
 */
#include "tests/support/scratch.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "catalog/sysinfo/folders.h"
#include "infra/data_folder.h"

namespace {

// Counts folders within one process, so two made in the same tick by the same process still get
// different names.
std::atomic<unsigned> g_counter{0};


}  // namespace

ScratchFolder::ScratchFolder() {
    // TempFolderPath ends in a backslash, so plain concatenation is enough. The result of creating
    // the shared base folder is not checked, because after the first test it already exists.
    std::wstring base = TempFolderPath() + L"quendo-tests\\";
    ::CreateDirectoryW(base.c_str(), nullptr);
    // Process id, then counter, then tick count, for example "1234-1-56789\", each followed by a
    // backslash so path_ can take a file name directly.
    path_ = base + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++g_counter) + L"-" +
            std::to_wstring(::GetTickCount()) + L"\\";
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

namespace {

// Walks the tree itself, through "\\?\" paths: the shell's delete, given a
// tree with paths past MAX_PATH, empties the current folder under Wine.
void RemoveTree(const std::wstring& folder) {
    // Deletes depth first: a folder is removed only after its contents. Folders that are reparse
    // points are removed as links and never entered, so nothing they point to is deleted. Files
    // lose their attributes first, since a read-only file cannot be deleted.
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (folder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(path);
            } else if (folder) {
                ::RemoveDirectoryW(path.c_str());
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

// Only a full path with a drive is removed: nothing relative to the current
// folder, whatever a caller hands over.
void RemoveFolderTree(const std::wstring& folder) {
    // Trailing backslashes are stripped before the check, so "C:\" becomes "C:", which is two
    // characters long and is rejected. A drive root is never removed, nor is a relative path such
    // as "x".
    std::wstring path = folder;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return;
    // The "\\?\" prefix lets the walk reach paths longer than MAX_PATH.
    RemoveTree(L"\\\\?\\" + path);
}

ScratchFolder::~ScratchFolder() { RemoveFolderTree(path_); }

ScratchDataFolder::ScratchDataFolder() { SetDataFolderForTesting(path()); }
ScratchDataFolder::~ScratchDataFolder() { SetDataFolderForTesting(L""); }

std::string ReadFileBytes(const std::wstring& path) {
    // Binary mode keeps \r\n and byte-order marks as they are, which the diagnostic log and
    // settings tests compare byte for byte.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // trunc replaces any earlier content. The return value is false if opening or writing failed,
    // for example when a folder holds the name.
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
