/*
 * Finds the fixed drives through the device seam, opens each NTFS volume, makes sure it has a
 * change journal, and then reads every NTFS volume into one scan state. OpenVolumes must run
 * first: it fills the per-drive table of handles, journal flags and errors, and the NTFS root list
 * that ScanVolumes walks. A volume is read by journal enumeration when its journal was queried and
 * answers, and by listing its folders otherwise. Directory paths are built once, after all volumes
 * are read. The free functions forward to a process-wide reader that tests may swap.
 */
#include "fileindex/disk/volume_reader.h"

#include <winioctl.h>

#include <cwchar>

#include "fileindex/file_index.h"
#include "fileindex/disk/usn_record.h"
#include "fileindex/disk/volume_device.h"
#include "infra/diag_log.h"
#include "report/index_reports.h"

namespace {

constexpr DWORD kJournalDeleteInProgress = 1178;
constexpr DWORD kJournalNotActive = 1179;

// Drive 0 gives "A:\" and drive 2 gives "C:\", the root form this file logs and compares.
std::wstring RootOf(int drive) { return std::wstring{static_cast<wchar_t>(L'A' + drive), L':', L'\\'}; }

void DumpRoots(const wchar_t* head, const std::vector<std::wstring>& roots) {
    if (!ScanDump().enabled()) return;
    std::wstring text = head;
    for (const auto& root : roots) text += root + L";";
    ScanDump().send(text);
}

}  // namespace

CVolumeReader::CVolumeReader(IVolumeDevice& device) : device_(device) {}

CVolumeReader::~CVolumeReader() {
    for (Volume& volume : volumes_) {
        if (volume.handle != INVALID_HANDLE_VALUE) device_.Close(volume.handle);
    }
}

int CVolumeReader::OpenVolumes(std::vector<std::wstring>& otherRoots) {
    // Room for all 26 roots of four characters each ("C:\" and its zero) plus the list's final
    // zero: 26 × 4 + 1 = 105.
    wchar_t roots[105] = {};
    DWORD length = device_.LogicalDriveStrings(105, roots);
    // A longer answer means the list did not fit and nothing usable was written, so no drive is
    // read.
    if (length >= 105) length = 0;
    std::vector<std::wstring> others;
    // Each root takes four characters; the walk stops at the list's closing zero or at the
    // reported length.
    for (DWORD i = 0; i + 3 <= length && roots[i] != L'\0'; i += 4) {
        wchar_t letter = roots[i];
        if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
        if (letter < L'A' || letter > L'Z') continue;
        int drive = letter - L'A';
        std::wstring root = RootOf(drive);
        if (device_.DriveType(root.c_str()) != DRIVE_FIXED) continue;
        wchar_t fileSystem[8] = {};
        bool named = device_.FileSystemName(root.c_str(), fileSystem, 8);
        // The name is cut at seven characters, so the compare below always meets a zero.
        fileSystem[7] = L'\0';
        if (named && std::wcsncmp(fileSystem, L"NTFS", 4) == 0) {
            // The root joins the NTFS list even when the volume or its journal cannot be opened;
            // ScanVolumes then lists its folders instead.
            OpenNtfsVolume(drive);
            ntfsRoots_.push_back(root);
        } else {
            others.push_back(root);
        }
    }
    otherRoots.insert(otherRoots.end(), others.begin(), others.end());
    ReportFilesystemTypes(ntfsRoots_, others);
    DumpRoots(L"type=openntfs|disk=", ntfsRoots_);
    DumpRoots(L"type=openfat|disk=", others);
    return 0;
}

void CVolumeReader::OpenNtfsVolume(int drive) {
    Volume& volume = volumes_[drive];
    // "\\.\C:" for drive 2: this opens the volume itself rather than its root folder.
    wchar_t device[8] = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(L'A' + drive), L':', L'\0'};
    volume.handle = device_.Open(device);
    if (volume.handle == INVALID_HANDLE_VALUE) {
        volume.error = ::GetLastError();
        return;
    }
    USN_JOURNAL_DATA data{};
    if (QueryJournal(volume, data)) return;
    // The results of the delete and create calls are not checked; only the second query decides
    // whether the journal is read.
    if (volume.error == kJournalDeleteInProgress) {
        DELETE_USN_JOURNAL_DATA remove{data.UsnJournalID, USN_DELETE_FLAG_NOTIFY};
        DWORD returned = 0;
        device_.Control(volume.handle, FSCTL_DELETE_USN_JOURNAL, &remove, sizeof remove, nullptr, 0, &returned);
        CREATE_USN_JOURNAL_DATA create{33554432, 4194304};
        device_.Control(volume.handle, FSCTL_CREATE_USN_JOURNAL, &create, sizeof create, nullptr, 0, &returned);
        QueryJournal(volume, data);
    } else if (volume.error == kJournalNotActive) {
        CREATE_USN_JOURNAL_DATA create{8388608, 1048576};
        DWORD returned = 0;
        device_.Control(volume.handle, FSCTL_CREATE_USN_JOURNAL, &create, sizeof create, nullptr, 0, &returned);
        QueryJournal(volume, data);
    }
}

bool CVolumeReader::QueryJournal(Volume& volume, USN_JOURNAL_DATA& data) {
    DWORD returned = 0;
    if (!device_.Control(volume.handle, FSCTL_QUERY_USN_JOURNAL, nullptr, 0, &data, sizeof data, &returned)) {
        volume.error = ::GetLastError();
        return false;
    }
    // Success also clears any error an earlier attempt left, which ListFolders would otherwise
    // log.
    volume.journal = true;
    volume.error = 0;
    volume.nextUsn = data.NextUsn;
    return true;
}

// True when the journal answered at all; a volume whose first call fails for
// any reason but the end of the table is read by listing instead.
bool CVolumeReader::EnumerateJournal(int drive) {
    Volume& volume = volumes_[drive];
    // Starts at reference 0 and asks only for records up to the USN the journal reported when it
    // was queried.
    MFT_ENUM_DATA input{0, 0, volume.nextUsn};
    bool answered = false;
    for (;;) {
        // A stop request counts as read, so the volume is not listed instead.
        if (CFileIndex::Instance().stopRequested()) return true;
        uint8_t* buffer = scan_.EnumBuffer();
        DWORD returned = 0;
        if (!device_.Control(volume.handle, FSCTL_ENUM_USN_DATA, &input, sizeof input, buffer,
                             static_cast<DWORD>(usn::kEnumBufferSize), &returned)) {
            DWORD error = ::GetLastError();
            // Only a failure on the first call is kept as the reason. An end of table on the first
            // call means an empty table, which still counts as read.
            if (!answered && error != ERROR_HANDLE_EOF) volume.error = error;
            return answered || error == ERROR_HANDLE_EOF;
        }
        answered = true;
        ScanDump().send(L"type=scandisk|parse record");
        // Never hands the scan state more bytes than the buffer holds.
        if (returned > usn::kEnumBufferSize) returned = static_cast<DWORD>(usn::kEnumBufferSize);
        uint64_t next = scan_.AddEnumOutput(buffer, returned, drive);
        ScanDump().send(L"type=scandisk|end parse record");
        // The table is walked upwards; an answer that does not move on would
        // be asked again for ever.
        if (next <= input.StartFileReferenceNumber) return true;
        input.StartFileReferenceNumber = next;
    }
}

void CVolumeReader::ListFolders(int drive) {
    const std::wstring& root = listRoots_[drive].empty() ? RootOf(drive) : listRoots_[drive];
    size_t entries = ListVolumeFolders(root, drive, scan_, filter_);
    DiagLog(L"scandisk|" + RootOf(drive) + L" read by listing folders, journal error " +
            std::to_wstring(volumes_[drive].error) + L", entries=" + std::to_wstring(entries));
}

int CVolumeReader::ScanVolumes() {
    for (const std::wstring& root : ntfsRoots_) {
        // Roots were stored upper-case, so "D:\" gives drive 3.
        int drive = root[0] - L'A';
        // The root goes in before either way of reading, since the lister expects the volume's
        // synthetic root to be in place.
        scan_.AddRoot(drive);
        const Volume& volume = volumes_[drive];
        size_t before = scan_.FileRecordCount();
        if (volume.journal && EnumerateJournal(drive)) {
            DiagLog(L"scandisk|" + root + L" read through the change journal, files=" +
                    std::to_wstring(scan_.FileRecordCount() - before));
        } else {
            ListFolders(drive);
        }
    }
    ScanDump().send(L"type=scandisk|build path");
    // Paths are built once, after every volume is read, because the records of all volumes share
    // one scan state.
    scan_.BuildDirectoryPaths();
    ScanDump().send(L"type=scandisk|end build path");
    if (ScanDump().enabled()) {
        ScanDump().send(L"type=scandisk|files=" + std::to_wstring(scan_.FileRecordCount()));
        ScanDump().send(L"type=scandisk|dirs=" + std::to_wstring(scan_.DirectoryCount()));
    }
    return 0;
}

namespace {
CVolumeReader* g_readerForTesting = nullptr;
}

CVolumeReader& VolumeReader() {
    static CVolumeReader reader(SystemVolumeDevice());
    // The system reader is built on the first call even while a test reader is set; a non-null
    // test reader takes its place.
    return g_readerForTesting ? *g_readerForTesting : reader;
}

void SetVolumeReaderForTesting(CVolumeReader* reader) { g_readerForTesting = reader; }

int OpenVolumes(std::vector<std::wstring>& otherRoots) { return VolumeReader().OpenVolumes(otherRoots); }
int ScanVolumes() { return VolumeReader().ScanVolumes(); }
const wchar_t* BuildFilePath(size_t i, bool& hidden) { return VolumeReader().BuildFilePath(i, hidden); }
std::wstring_view ScannedFilePath(size_t i, bool& hidden) { return VolumeReader().scanState().FilePath(i, hidden); }
void ReleaseScanData() { VolumeReader().ReleaseScanData(); }
void ReleaseScannedFilesBefore(size_t i) { VolumeReader().ReleaseFilesBefore(i); }
size_t ScannedFileCount() { return VolumeReader().FileCount(); }
size_t ScannedFileRecordCount() { return VolumeReader().scanState().FileRecordCount(); }
