/*
 * Thin wrappers over Win32 file calls: existence tests built on file attributes, small path-text
 * helpers, and raw handle open, read, write, size and close. Most failures come back as false, 0,
 * -1 or an empty text. The handle functions pass the HANDLE straight through, so whatever
 * OpenReadWrite returns is what ReadChunk, WriteAll, FileSize and CloseFile receive.
 */
#include "catalog/sysinfo/files.h"

#include "catalog/sysinfo/text.h"

bool IsExistingFile(const std::wstring& path) {
    DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingDirectory(const std::wstring& path) {
    DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureDirectory(const std::wstring& path) {
    if (IsExistingDirectory(path)) return true;
    return ::CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}

int AppendBackslash(std::wstring& text) {
    if (text.empty()) return -1;
    if (text.back() != L'\\' && text.back() != L'/') text.push_back(L'\\');
    return 0;
}

// The dot must fall inside the last path component, and only the path side is folded, so the
// extension must be given in lower case with its dot. For "C:\a.b\file" and ".b", the name starts
// at 7 and the dot is at 4, so the result is false. For "report.TXT" and ".txt", the result is
// true.
bool HasExtension(std::wstring_view path, std::wstring_view extension) {
    if (extension == L"*") return true;
    size_t nameStart = path.find_last_of(L"\\/");
    nameStart = nameStart == std::wstring_view::npos ? 0 : nameStart + 1;
    size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring_view::npos || dot < nameStart) return false;
    return LowerKeepWide(path.substr(dot)) == extension;
}

bool IsRecycleBinName(std::wstring_view name) {
    for (const wchar_t* bin : {L"RECYCLER", L"$Recycle.Bin", L"Recycled"}) {
        if (LowerKeepWide(name) == LowerKeepWide(bin)) return true;
    }
    return false;
}

// Opens with no sharing and creates the file when it is absent (OPEN_ALWAYS).
HANDLE OpenReadWrite(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// Makes one WriteFile call, so the count returned may be smaller than the input; a failed call
// gives 0.
DWORD WriteAll(HANDLE file, std::string_view bytes) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return 0;
    return written;
}

// Appends at most 1024 bytes per call; 0 covers both end of file and failure.
DWORD ReadChunk(HANDLE file, std::string& text) {
    char buf[1024];
    DWORD got = 0;
    if (!::ReadFile(file, buf, sizeof buf, &got, nullptr)) return 0;
    text.append(buf, got);
    return got;
}

DWORD FileSize(HANDLE file) { return ::GetFileSize(file, nullptr); }

int CloseFile(HANDLE file) {
    ::CloseHandle(file);
    return 0;
}

// The returned count includes the terminating null, hence n - 1. A count above 8192 means the
// buffer was too small, and the text then becomes empty.
std::wstring ExpandEnvironment(const std::wstring& text) {
    std::wstring buf(8192, L'\0');
    DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), buf.data(), 8192);
    if (n == 0 || n > 8192) return {};
    buf.resize(n - 1);
    return buf;
}
