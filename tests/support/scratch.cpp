#include "tests/support/scratch.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "catalog/sysinfo/folders.h"
#include "infra/data_folder.h"

namespace {

std::atomic<unsigned> g_counter{0};


}  // namespace

ScratchFolder::ScratchFolder() {
    std::wstring base = TempFolderPath() + L"quendo-tests\\";
    ::CreateDirectoryW(base.c_str(), nullptr);
    path_ = base + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++g_counter) + L"-" +
            std::to_wstring(::GetTickCount()) + L"\\";
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

void RemoveFolderTree(const std::wstring& folder) {
    std::wstring from = folder;
    if (!from.empty() && from.back() == L'\\') from.pop_back();
    from.push_back(L'\0');  // the list ends with two zeros
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

ScratchFolder::~ScratchFolder() { RemoveFolderTree(path_); }

ScratchDataFolder::ScratchDataFolder() { SetDataFolderForTesting(path()); }
ScratchDataFolder::~ScratchDataFolder() { SetDataFolderForTesting(L""); }

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
