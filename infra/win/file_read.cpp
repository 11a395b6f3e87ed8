// Reading a bounded file whole.

#include "infra/win/file_read.h"

#include "infra/win/handle.h"

bool ReadSmallFile(const std::wstring& path, DWORD largest, std::string& bytes) {
    win::unique_file f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    LARGE_INTEGER size{};
    // The size is checked before anything is allocated, so an oversized file is refused unread,
    // and on these early failures bytes is left as it was.
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > largest) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without a read.
    return bytes.empty() ||
           (::ReadFile(f.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
}
