/*
 * Implements the device seam by passing each call straight to the matching system call. It hands
 * out a single function-local instance that lives until the process ends.
 */
#include "fileindex/disk/volume_device.h"

IVolumeDevice::~IVolumeDevice() = default;

namespace {

class CSystemVolumeDevice final : public IVolumeDevice {
public:
    DWORD LogicalDriveStrings(DWORD size, wchar_t* buffer) override {
        return ::GetLogicalDriveStringsW(size, buffer);
    }
    UINT DriveType(const wchar_t* root) override { return ::GetDriveTypeW(root); }
    bool FileSystemName(const wchar_t* root, wchar_t* name, DWORD size) override {
        return ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, name, size) != FALSE;
    }
    HANDLE Open(const wchar_t* devicePath) override {
        // Asks for read and write access and shares both with other openers; with no flags set,
        // each call on the handle waits for its answer.
        return ::CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    bool Control(HANDLE volume, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) override {
        // The cast only meets DeviceIoControl's non-const input pointer; the null overlapped
        // pointer makes the call synchronous.
        return ::DeviceIoControl(volume, code, const_cast<void*>(in), inSize, out, outSize, returned, nullptr) !=
               FALSE;
    }
    void Close(HANDLE volume) override { ::CloseHandle(volume); }
};

}  // namespace

IVolumeDevice& SystemVolumeDevice() {
    static CSystemVolumeDevice device;
    return device;
}
