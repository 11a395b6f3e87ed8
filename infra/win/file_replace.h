#pragma once
// Replacing a file whole: a reader, a crash or a full disk meets either the
// old content or the new one, never a file rewritten halfway.

#include <windows.h>

#include <string>
#include <string_view>

// The suffix of the temporary file written beside the target.
constexpr wchar_t kReplaceSuffix[] = L".part";

// Writes the bytes to path + kReplaceSuffix in the same folder, flushes them
// and moves that file over path (replace existing, write through). 0, or -1
// with path as it was and the temporary file removed.
[[nodiscard]] int ReplaceFileWhole(const std::wstring& path, std::string_view bytes);
// The same with the bytes of the file `from`, read as it is (another handle
// may keep it open for writing) in pieces, so that a large file is never
// held in memory. 0, or -1 with `to` as it was, the error in GetLastError.
[[nodiscard]] int CopyFileWhole(const std::wstring& from, const std::wstring& to);

// The calls that put the bytes on the disk, as the system makes them; tests
// give their own to make the disk fail. Each answers as the system call of
// the same name does, its error in GetLastError.
struct FileWriteCalls {
    HANDLE (*create)(const wchar_t* path);  // a new file for writing alone
    BOOL (*write)(HANDLE file, const void* data, DWORD size, DWORD* written);
    BOOL (*flush)(HANDLE file);
    BOOL (*move)(const wchar_t* from, const wchar_t* to);  // replacing, written through
};
// Null gives the system's calls back.
void UseFileWriteCallsForTesting(const FileWriteCalls* calls);
