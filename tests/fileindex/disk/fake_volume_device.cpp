/*
 * Implements a fake IVolumeDevice, driven by a map of drives keyed by letter, and the UsnBuffer
 * builder for enumeration answers. Open encodes the drive letter as the HANDLE, and Control
 * decodes it back. Each Control call is logged with its input bytes so tests can check codes and
 * structures. A journal query takes one queued error per call, then succeeds with the drive's
 * nextUsn. Enumeration serves the drive's outputs in order, then fails with endError or repeats
 * the last one.
 */
#include "tests/fileindex/disk/fake_volume_device.h"

#include <winioctl.h>

#include <cstring>
#include <new>

#include "fileindex/disk/usn_record.h"

UsnBuffer::UsnBuffer(uint64_t nextStart) { SetNextStart(nextStart); }

// The first 8 bytes hold the next start number. Growing only when short keeps records already
// added, so the number can be reset after Add.
void UsnBuffer::SetNextStart(uint64_t next) {
    if (bytes_.size() < 8) bytes_.resize(8);
    // The number is copied in host byte order, as the reader will read it.
    std::memcpy(&bytes_[0], &next, 8);
}

// The record is sized for the name by usn::RecordSize and filled by usn::Write. It is appended
// through Raw so that lastRecord points at it.
UsnBuffer& UsnBuffer::Add(uint64_t reference, uint64_t parent, uint32_t attributes, const std::wstring& name) {
    std::string record(usn::RecordSize(name.size()), '\0');
    usn::Write(reinterpret_cast<uint8_t*>(&record[0]), reference, parent, attributes, name.data(), name.size());
    return Raw(record);
}

UsnBuffer& UsnBuffer::Raw(const std::string& bytes) {
    // The offset is taken before the append, so it is where the new bytes start.
    last_ = bytes_.size();
    bytes_ += bytes;
    return *this;
}

DWORD FakeVolumeDevice::LogicalDriveStrings(DWORD size, wchar_t* buffer) {
    std::wstring list;
    for (const auto& entry : drives) list += std::wstring{entry.first, L':', L'\\', L'\0'};
    // When the buffer is too small, the size it needs is returned and nothing is copied. On
    // success, the length without the final null is returned.
    if (list.size() + 1 > size) return static_cast<DWORD>(list.size() + 1);
    std::memcpy(buffer, list.c_str(), (list.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(list.size());
}

UINT FakeVolumeDevice::DriveType(const wchar_t* root) {
    auto it = drives.find(root[0]);
    // An unknown drive letter reports DRIVE_NO_ROOT_DIR.
    return it == drives.end() ? DRIVE_NO_ROOT_DIR : it->second.type;
}

bool FakeVolumeDevice::FileSystemName(const wchar_t* root, wchar_t* name, DWORD size) {
    auto it = drives.find(root[0]);
    // Fails for an unknown drive, or when the name and its null don't fit in size.
    if (it == drives.end() || it->second.fileSystem.size() + 1 > size) return false;
    std::memcpy(name, it->second.fileSystem.c_str(), (it->second.fileSystem.size() + 1) * sizeof(wchar_t));
    return true;
}

HANDLE FakeVolumeDevice::Open(const wchar_t* devicePath) {
    opened.emplace_back(devicePath);
    // Device paths have the form \\.\C:, so the drive letter sits at index 4.
    wchar_t letter = devicePath[4];
    auto it = drives.find(letter);
    if (it == drives.end() || it->second.openError != 0) {
        ::SetLastError(it == drives.end() ? ERROR_FILE_NOT_FOUND : it->second.openError);
        return INVALID_HANDLE_VALUE;
    }
    // The letter itself is used as the handle, and Control casts it back.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(letter));
}

bool FakeVolumeDevice::Control(HANDLE volume, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                               DWORD* returned) {
    wchar_t letter = static_cast<wchar_t>(reinterpret_cast<intptr_t>(volume));
    // A null input is logged as empty input.
    controls.push_back({letter, code, std::string(static_cast<const char*>(in), in ? inSize : 0)});
    // at() throws for a handle whose letter isn't in the table.
    FakeDrive& drive = drives.at(letter);
    *returned = 0;
    if (code == FSCTL_QUERY_USN_JOURNAL) {
        // Each queued error fails one query. The queries after that succeed.
        if (!drive.queryErrors.empty()) {
            DWORD error = drive.queryErrors.front();
            drive.queryErrors.pop_front();
            ::SetLastError(error);
            return false;
        }
        // Every drive reports the same journal ID, 77.
        USN_JOURNAL_DATA data{};
        data.UsnJournalID = 77;
        data.NextUsn = drive.nextUsn;
        // An output buffer too small for USN_JOURNAL_DATA fails without setting a last error.
        if (outSize < sizeof data) return false;
        std::memcpy(out, &data, sizeof data);
        *returned = sizeof data;
        return true;
    }
    if (code == FSCTL_ENUM_USN_DATA) {
        if (drive.throwOnEnum) throw std::bad_alloc();
        // After the outputs run out, enumeration fails with endError unless repeatLast is set and
        // there is a last output to repeat.
        if (drive.served >= drive.outputs.size() && !(drive.repeatLast && !drive.outputs.empty())) {
            ::SetLastError(drive.endError);
            return false;
        }
        // served moves forward through the outputs. Once past the end, the last output is served
        // again.
        const std::string& answer = drive.outputs[drive.served < drive.outputs.size() ? drive.served++
                                                                                      : drive.outputs.size() - 1];
        if (answer.size() > outSize) return false;
        std::memcpy(out, answer.data(), answer.size());
        *returned = static_cast<DWORD>(answer.size());
        return true;
    }
    // Other codes, such as the journal create and delete, succeed and return nothing.
    return true;
}

std::vector<DWORD> FakeVolumeDevice::CodesOf(wchar_t drive) const {
    std::vector<DWORD> codes;
    for (const auto& control : controls) {
        if (control.drive == drive) codes.push_back(control.code);
    }
    return codes;
}
