// Replacing a file whole through a temporary file in the same folder.

#include "infra/win/file_replace.h"

#include "infra/win/handle.h"

namespace {

constexpr size_t kWriteChunk = 1u << 20;
// A reader holding the target open without sharing its deletion (the
// profile functions do, for a moment) makes the move fail; it is tried again
// for up to this long.
constexpr int kMoveTries = 10;
constexpr DWORD kMovePauseMs = 20;

const FileWriteCalls kSystemCalls = {
    [](const wchar_t* path) {
        return ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    },
    [](HANDLE file, const void* data, DWORD size, DWORD* written) {
        return ::WriteFile(file, data, size, written, nullptr);
    },
    [](HANDLE file) { return ::FlushFileBuffers(file); },
    [](const wchar_t* from, const wchar_t* to) {
        return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    },
};

const FileWriteCalls* calls = &kSystemCalls;

bool WriteWhole(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD want = static_cast<DWORD>(bytes.size() < kWriteChunk ? bytes.size() : kWriteChunk);
        DWORD written = 0;
        if (!calls->write(file, bytes.data(), want, &written) || written != want) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The temporary file is written and closed before the move: a move over the
// target must never carry an open, half-flushed file.
bool WriteTemporary(const std::wstring& temporary, std::string_view bytes) {
    win::unique_file file(calls->create(temporary.c_str()));
    if (!file) return false;
    return WriteWhole(file.get(), bytes) && calls->flush(file.get());
}

// False when a read failed as well as when a write did.
bool CopyTemporary(const std::wstring& from, const std::wstring& temporary) {
    win::unique_file in(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) return false;
    win::unique_file out(calls->create(temporary.c_str()));
    if (!out) return false;
    std::string buffer(kWriteChunk, '\0');
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), &buffer[0], static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        if (!WriteWhole(out.get(), std::string_view(buffer.data(), got))) return false;
    }
    return calls->flush(out.get()) != FALSE;
}

bool MoveOver(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 1;; ++attempt) {
        if (calls->move(from.c_str(), to.c_str())) return true;
        DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == kMoveTries) return false;
        ::Sleep(kMovePauseMs);
    }
}

}  // namespace

int ReplaceFileWhole(const std::wstring& path, std::string_view bytes) {
    if (path.empty()) return -1;
    const std::wstring temporary = path + kReplaceSuffix;
    if (WriteTemporary(temporary, bytes) && MoveOver(temporary, path)) return 0;
    ::DeleteFileW(temporary.c_str());
    return -1;
}

int CopyFileWhole(const std::wstring& from, const std::wstring& to) {
    if (from.empty() || to.empty()) return -1;
    const std::wstring temporary = to + kReplaceSuffix;
    if (CopyTemporary(from, temporary) && MoveOver(temporary, to)) return 0;
    DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    ::SetLastError(error);
    return -1;
}

void UseFileWriteCallsForTesting(const FileWriteCalls* replacement) {
    calls = replacement ? replacement : &kSystemCalls;
}
