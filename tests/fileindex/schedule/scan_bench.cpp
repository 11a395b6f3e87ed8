// Prints how fast a full scan goes through the real code, and the memory it
// takes: journal buffers of a synthetic volume of 1,000,000 files in 100,000
// folders (or the number of files given, with a tenth as many folders) are
// handed to the reader through its device seam by the schedule's own scan,
// then the catalog pass classifies and stores every file. "--whole-lists"
// does the pass the way earlier builds did, for comparison: every journal
// buffer kept until the pass ends, one list of wide paths per category for
// the whole volume, each category stored in one call once all are classified.
// With a folder argument it times the folder listing that reads volumes
// whose journal cannot be used.

#include <windows.h>
#include <psapi.h>
#include <winioctl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"
#include "fileindex/schedule/index_schedule.h"
#include "fileindex/schedule/scan_state.h"
#include "fileindex/disk/usn_record.h"
#include "fileindex/disk/volume_device.h"
#include "fileindex/disk/volume_reader.h"
#include "tests/support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double Mb(size_t bytes) { return bytes / 1048576.0; }

const wchar_t* const kExtensions[] = {L".doc", L".txt", L".jpg", L".mp3", L".cpp", L".exe", L".dll", L".pdf",
                                      L".png", L".xlsx", L".h", L".dat", L".avi", L".log", L".py", L".ini"};

size_t WorkingSet(bool peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// Folder k (reference 16 + k) hangs below folder (k - 1) / 10, the first ten
// below the root: a tree five to six levels deep. File j (reference
// 16 + folders + j) lies in folder j % folders. The working set is read when
// the last answer has been given, which ends the reading.
class SyntheticVolume final : public IVolumeDevice {
public:
    SyntheticVolume(uint64_t fileCount, bool keepBuffers)
        : files(fileCount), folders(fileCount / 10 > 10 ? fileCount / 10 : 10), keepBuffers_(keepBuffers) {}

    const uint64_t files;
    const uint64_t folders;
    double generating = 0;
    size_t workingSetAfterReading = 0;

    DWORD LogicalDriveStrings(DWORD size, wchar_t* buffer) override {
        if (size < 5) return 5;
        std::memcpy(buffer, L"C:\\\0", 5 * sizeof(wchar_t));
        return 4;
    }
    UINT DriveType(const wchar_t*) override { return DRIVE_FIXED; }
    bool FileSystemName(const wchar_t*, wchar_t* name, DWORD) override {
        std::memcpy(name, L"NTFS", 5 * sizeof(wchar_t));
        return true;
    }
    HANDLE Open(const wchar_t*) override { return reinterpret_cast<HANDLE>(intptr_t{1}); }
    void Close(HANDLE) override {}
    bool Control(HANDLE, DWORD code, const void* in, DWORD, void* out, DWORD outSize, DWORD* returned) override {
        if (code == FSCTL_QUERY_USN_JOURNAL) {
            USN_JOURNAL_DATA data{};
            data.NextUsn = 1;
            std::memcpy(out, &data, sizeof data);
            *returned = sizeof data;
            return true;
        }
        if (code != FSCTL_ENUM_USN_DATA) return true;
        auto start = Clock::now();
        MFT_ENUM_DATA input;
        std::memcpy(&input, in, sizeof input);
        uint64_t next = input.StartFileReferenceNumber < 16 ? 16 : input.StartFileReferenceNumber;
        if (next >= 16 + folders + files) {
            workingSetAfterReading = WorkingSet(false);
            ::SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        *returned = static_cast<DWORD>(Generate(next, static_cast<uint8_t*>(out), outSize));
        if (keepBuffers_) {
            // As earlier builds kept every answer until the pass ended.
            kept_.emplace_back(new uint8_t[outSize]);
            std::memcpy(kept_.back().get(), out, *returned);
        }
        generating += Seconds(start, Clock::now());
        return true;
    }
    void ReleaseKeptBuffers() { kept_.clear(); }

private:
    size_t Generate(uint64_t next, uint8_t* bytes, size_t size) {
        size_t used = 8;
        wchar_t name[40];
        for (; next < 16 + folders + files; ++next) {
            uint64_t parent;
            uint32_t attributes;
            int length;
            if (next < 16 + folders) {
                uint64_t k = next - 16;
                parent = k < 10 ? 5 : 16 + (k / 10 - 1);
                attributes = FILE_ATTRIBUTE_DIRECTORY;
                length = swprintf(name, 40, L"Folder %llu", static_cast<unsigned long long>(k));
            } else {
                uint64_t j = next - 16 - folders;
                parent = 16 + j % folders;
                attributes = j % 50 == 0 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_ARCHIVE;
                length = swprintf(name, 40, L"文件 Report_%llu%ls", static_cast<unsigned long long>(j),
                                  kExtensions[j % 16]);
            }
            if (usn::RecordSize(length) > size - used) break;
            used += usn::Write(bytes + used, next, parent, attributes, name, length);
        }
        std::memcpy(bytes, &next, 8);
        return used;
    }

    bool keepBuffers_;
    std::vector<std::unique_ptr<uint8_t[]>> kept_;
};

// The catalog pass of earlier builds: every path of the volume waits as a
// wide string in its category's list, and each list is stored in one call.
size_t WholeListsPass(CVolumeReader& reader) {
    CFileIndex& index = CFileIndex::Instance();
    std::map<std::wstring, std::deque<PendingEntry>> pending;
    std::map<std::wstring, std::vector<int>> hidden;
    for (size_t i = 0; i < reader.FileCount(); ++i) {
        bool isHidden = false;
        const wchar_t* path = reader.BuildFilePath(i, isHidden);
        if (!path) continue;
        std::wstring text(path), category;
        int32_t score = index.Classify(text, true, category);
        if (score == -1) continue;
        pending[category].push_back(PendingEntry{std::move(text), score});
        hidden[category].push_back(isHidden ? 1 : 0);
    }
    size_t rows = 0;
    for (const wchar_t* category : {L"software", L"video", L"document", L"music", L"picture", L"other"}) {
        rows += pending[category].size();
        InsertRecords(index.Database(category), pending[category], &hidden[category], index.insertedCounter());
    }
    return rows;
}

size_t NameBytes(size_t& rows) {
    CFileIndex& index = CFileIndex::Instance();
    size_t bytes = 0;
    rows = 0;
    for (const wchar_t* category : kFileCategories) {
        if (NameTable* names = index.Names(index.Database(category))) {
            bytes += names->bytes();
            rows += names->rows();
        }
    }
    return bytes;
}

void ScanPass(uint64_t files, bool wholeLists) {
    ScratchDataFolder data;
    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.SetListsForTesting({}, {}, {});
    index.OpenDatabases();
    SyntheticVolume device(files, wholeLists);
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    SetVolumeReaderForTesting(&reader);
    ResetScheduleForTesting();

    auto t0 = Clock::now();
    size_t rows = 0;
    if (wholeLists) {
        reader.ScanVolumes();
    } else {
        ScanIfDue();
    }
    auto t1 = Clock::now();
    size_t readingPeak = WorkingSet(true);
    size_t kept = reader.FileCount();
    size_t scanBytes = reader.scanState().bytes();
    if (wholeLists) {
        rows = WholeListsPass(reader);
        device.ReleaseKeptBuffers();
        reader.ReleaseScanData();
    } else {
        int32_t before = index.insertedCounter();
        ClassifyAndStore();
        rows = static_cast<size_t>(index.insertedCounter() - before);
    }
    auto t2 = Clock::now();
    size_t peak = WorkingSet(true);
    size_t nameRows = 0;
    size_t names = NameBytes(nameRows);
    SetVolumeReaderForTesting(nullptr);
    index.CloseDatabases();

    double read = Seconds(t0, t1) - device.generating;
    double catalog = Seconds(t1, t2);
    double whole = read + catalog;
    std::printf("synthetic volume: %llu files in %llu folders, %s\n", static_cast<unsigned long long>(device.files),
                static_cast<unsigned long long>(device.folders),
                wholeLists ? "the earlier way: journal buffers kept, one list per category for the whole volume"
                           : "as the program does it now");
    std::printf("  generating the journal buffers (not counted): %.3f s\n", device.generating);
    std::printf("  reading (records, folder paths):      %.3f s, %zu files kept, scan state %.1f MB\n", read, kept,
                Mb(scanBytes));
    std::printf("    working set: %.1f MB when the last answer came, peak so far %.1f MB\n",
                Mb(device.workingSetAfterReading), Mb(readingPeak));
    std::printf("  classifying and storing %zu rows:   %.3f s\n", rows, catalog);
    std::printf("  names in memory:                      %.1f MB for %zu rows (%.1f bytes per row)\n", Mb(names),
                nameRows, nameRows ? static_cast<double>(names) / nameRows : 0.0);
    std::printf("  whole scanning pass:                  %.0f files/s (%.3f s)\n", device.files / whole, whole);
    std::printf("  peak working set:                     %.1f MB (%.1f bytes per file)\n", Mb(peak),
                static_cast<double>(peak) / static_cast<double>(device.files));
}

void ListingPass(const std::wstring& tree) {
    CScanState state;
    state.AddRoot(2);
    auto start = Clock::now();
    size_t entries = ListVolumeFolders(tree, 2, state, nullptr);
    double seconds = Seconds(start, Clock::now());
    std::printf("folder listing of %ls: %zu entries (%zu files) in %.3f s, %.0f entries/s\n", tree.c_str(), entries,
                state.FileCount(), seconds, entries / seconds);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    uint64_t files = 1000000;
    bool wholeLists = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--whole-lists") {
            wholeLists = true;
        } else if (!arg.empty() && arg.find_first_not_of(L"0123456789") == std::wstring::npos) {
            files = std::wcstoull(arg.c_str(), nullptr, 10);
        } else {
            ListingPass(arg);
            return 0;
        }
    }
    ScanPass(files, wholeLists);
    return 0;
}
