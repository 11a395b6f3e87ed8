#pragma once
// CZLib: one zip archive being written with minizip. Every entry carries its
// file's bare name, deflate level 9, no extra field, no comment, zero date.

#include <string>

class CZLib {
public:
    CZLib() = default;
    virtual ~CZLib();
    CZLib(const CZLib&) = delete;
    CZLib& operator=(const CZLib&) = delete;

    // Creates a new archive (an existing file is replaced).
    bool Open(const std::wstring& path);
    // False when the file cannot be read or the entry not written whole.
    bool AddFile(const std::wstring& path);
    bool Close();

private:
    void* zip_ = nullptr;
};

std::wstring BareFileName(const std::wstring& path);
