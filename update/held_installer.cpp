// Holding the pending installer open from its check until its start.

#include "update/held_installer.h"

#include <windows.h>

#include "infra/data_folder.h"
#include "update/file_sha1.h"
#include "update/update_answer.h"

namespace {

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    if (!::GetFileInformationByHandle(a, &ia) || !::GetFileInformationByHandle(b, &ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

HANDLE OpenForReading(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

}  // namespace

std::wstring InstallerFileName(const std::wstring& recordedPath) {
    size_t separator = recordedPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? recordedPath : recordedPath.substr(separator + 1);
}

bool CHeldInstaller::Open(const std::wstring& fileName) {
    file_.reset();
    path_.clear();
    if (!IsInstallerFileName(fileName)) return false;
    path_ = DataFolderPath() + fileName;
    file_.reset(OpenForReading(path_));
    return file_.valid();
}

bool CHeldInstaller::Sha1Matches(const std::string& expected) const {
    return file_ && Sha1HexMatches(FileSha1Hex(file_.get()), expected);
}

bool CHeldInstaller::StillAtPath() const {
    if (!file_) return false;
    // Reading is all the held handle shares, so this second open succeeds
    // only while the name leads to a file nobody is writing.
    win::unique_file again(OpenForReading(path_));
    return again && SameFile(file_.get(), again.get());
}
