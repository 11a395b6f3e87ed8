#pragma once
// The fixed volumes and the full scan. NTFS volumes are read in one sweep of
// the change journal's enumeration of the master file table; an NTFS volume
// that cannot be opened or enumerated that way is read by listing its
// folders. Other fixed volumes are left to the directory walker.

#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileindex/disk/folder_lister.h"
#include "fileindex/schedule/scan_state.h"

class IVolumeDevice;

class CVolumeReader {
public:
    explicit CVolumeReader(IVolumeDevice& device);
    ~CVolumeReader();
    CVolumeReader(const CVolumeReader&) = delete;
    CVolumeReader& operator=(const CVolumeReader&) = delete;

    // Fills the volume table and the NTFS root list; appends the root of every
    // other fixed volume to `otherRoots`. Once per run.
    int OpenVolumes(std::vector<std::wstring>& otherRoots);
    // Reads every fixed NTFS volume into the scan state.
    int ScanVolumes();
    // Files the filter refuses by their folded name are left out of the scan
    // state; their records are still counted.
    void SetFileFilter(CScanState::FileFilter filter) { scan_.SetFileFilter(std::move(filter)); }
    const wchar_t* BuildFilePath(size_t i, bool& hidden) { return scan_.BuildFilePath(i, hidden); }
    void ReleaseScanData() { scan_.Release(); }
    // The records of files below `i` are not needed any more.
    void ReleaseFilesBefore(size_t i) { scan_.ReleaseFilesBefore(i); }
    // The files kept, which BuildFilePath numbers.
    size_t FileCount() const { return scan_.FileCount(); }

    const std::vector<std::wstring>& ntfsRoots() const { return ntfsRoots_; }
    int64_t nextUsn(int drive) const { return volumes_[drive].nextUsn; }
    CScanState& scanState() { return scan_; }
    // Folders left out when a volume is read by listing.
    void SetFolderFilter(FolderFilter filter) { filter_ = std::move(filter); }
    // Where a volume is listed from; tests list a folder of their own instead
    // of the whole drive.
    void SetListRootForTesting(int drive, std::wstring root) { listRoots_[drive] = std::move(root); }

private:
    struct Volume {
        HANDLE handle = INVALID_HANDLE_VALUE;
        int64_t nextUsn = 0;
        bool journal = false;  // a journal query succeeded
        DWORD error = 0;       // why the journal cannot be read
    };
    void OpenNtfsVolume(int drive);
    bool QueryJournal(Volume& volume, USN_JOURNAL_DATA& data);
    bool EnumerateJournal(int drive);
    void ListFolders(int drive);

    IVolumeDevice& device_;
    Volume volumes_[26];
    std::wstring listRoots_[26];
    std::vector<std::wstring> ntfsRoots_;
    FolderFilter filter_;
    CScanState scan_;
};

// The process-wide reader over the system's volumes (worker thread only).
CVolumeReader& VolumeReader();
// Tests put a reader over a seam of their own in its place; null goes back.
void SetVolumeReaderForTesting(CVolumeReader* reader);
int OpenVolumes(std::vector<std::wstring>& otherRoots);
int ScanVolumes();
const wchar_t* BuildFilePath(size_t i, bool& hidden);
std::wstring_view ScannedFilePath(size_t i, bool& hidden);
void ReleaseScanData();
void ReleaseScannedFilesBefore(size_t i);
size_t ScannedFileCount();
// Every file record read, kept or not.
size_t ScannedFileRecordCount();
