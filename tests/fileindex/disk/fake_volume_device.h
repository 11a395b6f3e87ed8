#pragma once
// A volume seam that answers from a table of drives: each drive has a type,
// a file system, and the journal answers and enumeration buffers a test
// gives it. Every device control is recorded.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "fileindex/disk/volume_device.h"

// Builds one FSCTL_ENUM_USN_DATA output: next start number, then records.
class UsnBuffer {
public:
    explicit UsnBuffer(uint64_t nextStart = 0);
    UsnBuffer& Add(uint64_t reference, uint64_t parent, uint32_t attributes, const std::wstring& name);
    UsnBuffer& Dir(uint64_t reference, uint64_t parent, const std::wstring& name) {
        return Add(reference, parent, FILE_ATTRIBUTE_DIRECTORY, name);
    }
    UsnBuffer& File(uint64_t reference, uint64_t parent, const std::wstring& name, uint32_t attributes = 0) {
        return Add(reference, parent, attributes | FILE_ATTRIBUTE_ARCHIVE, name);
    }
    // Raw bytes, for records a file system should never give.
    UsnBuffer& Raw(const std::string& bytes);
    void SetNextStart(uint64_t next);
    std::string& bytes() { return bytes_; }
    // The offset where the last added record starts.
    size_t lastRecord() const { return last_; }

private:
    std::string bytes_;
    size_t last_ = 0;
};

struct FakeControl {
    wchar_t drive;
    DWORD code;
    std::string input;
};

struct FakeDrive {
    UINT type = DRIVE_FIXED;
    std::wstring fileSystem = L"NTFS";
    DWORD openError = 0;                // not 0: the volume cannot be opened
    std::deque<DWORD> queryErrors;      // one per query; success once empty
    int64_t nextUsn = 4242;
    std::vector<std::string> outputs;   // enumeration answers, in order
    DWORD endError = ERROR_HANDLE_EOF;  // after the last output
    bool repeatLast = false;            // the last output again and again
    bool throwOnEnum = false;           // enumeration throws std::bad_alloc
    size_t served = 0;
};

class FakeVolumeDevice : public IVolumeDevice {
public:
    std::map<wchar_t, FakeDrive> drives;
    std::vector<FakeControl> controls;
    std::vector<std::wstring> opened;
    int closed = 0;

    DWORD LogicalDriveStrings(DWORD size, wchar_t* buffer) override;
    UINT DriveType(const wchar_t* root) override;
    bool FileSystemName(const wchar_t* root, wchar_t* name, DWORD size) override;
    HANDLE Open(const wchar_t* devicePath) override;
    bool Control(HANDLE volume, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) override;
    void Close(HANDLE) override { ++closed; }

    std::vector<DWORD> CodesOf(wchar_t drive) const;
};
