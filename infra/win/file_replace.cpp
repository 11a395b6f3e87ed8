// Replacing a file whole through a temporary file in the same folder.

#include "infra/win/file_replace.h"

#include <windows.h>

#include "infra/win/handle.h"

namespace {

constexpr size_t kWriteChunk = 1u << 20;

bool WriteWhole(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD want = static_cast<DWORD>(bytes.size() < kWriteChunk ? bytes.size() : kWriteChunk);
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), want, &written, nullptr) || written != want) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The temporary file is written and closed before the move: a move over the
// target must never carry an open, half-flushed file.
bool WriteTemporary(const std::wstring& temporary, std::string_view bytes) {
    win::unique_file file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    return WriteWhole(file.get(), bytes) && ::FlushFileBuffers(file.get());
}

}  // namespace

int ReplaceFileWhole(const std::wstring& path, std::string_view bytes) {
    if (path.empty()) return -1;
    const std::wstring temporary = path + kReplaceSuffix;
    if (WriteTemporary(temporary, bytes) &&
        ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    ::DeleteFileW(temporary.c_str());
    return -1;
}
