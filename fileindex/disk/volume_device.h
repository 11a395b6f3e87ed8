#pragma once
// The narrow seam between the volume reader and the system: drive listing and
// the device controls of one volume. The program uses the system's calls;
// tests answer with drives and journal buffers of their own.

#include <windows.h>

class IVolumeDevice {
public:
    virtual ~IVolumeDevice();

    // As GetLogicalDriveStringsW: roots "C:\" each ended by a zero, the list by
    // a second zero; the count of characters written, or more than `size`.
    virtual DWORD LogicalDriveStrings(DWORD size, wchar_t* buffer) = 0;
    virtual UINT DriveType(const wchar_t* root) = 0;
    virtual bool FileSystemName(const wchar_t* root, wchar_t* name, DWORD size) = 0;

    // INVALID_HANDLE_VALUE with the last error set when the volume cannot be
    // opened.
    virtual HANDLE Open(const wchar_t* devicePath) = 0;
    // As DeviceIoControl without overlapping; false with the last error set.
    virtual bool Control(HANDLE volume, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned) = 0;
    virtual void Close(HANDLE volume) = 0;
};

IVolumeDevice& SystemVolumeDevice();
