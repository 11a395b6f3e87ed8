// Prints how fast a full scan goes through the real code: journal buffers of a
// synthetic volume of 1,000,000 files in 100,000 folders (or the number of
// files given, with a tenth as many folders) are handed to the reader through
// its device seam, then every path is built, classified and stored in
// chunks, the record buffers handed back as the catalog pass does
// ("--whole-lists" does it the way earlier builds did, for comparison). With a folder argument it times
// the folder listing that reads volumes whose journal cannot be used.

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
#include "fileindex/index_database.h"
#include "fileindex/scan_state.h"
#include "fileindex/usn_record.h"
#include "fileindex/volume_device.h"
#include "fileindex/volume_reader.h"
#include "tests/support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// File j takes kExtensions[j % 16], so file 17 ends in .txt and the rows spread over many kinds of
// file.
const wchar_t* const kExtensions[] = {L".doc", L".txt", L".jpg", L".mp3", L".cpp", L".exe", L".dll", L".pdf",
                                      L".png", L".xlsx", L".h", L".dat", L".avi", L".log", L".py", L".ini"};

// Folder k (reference 16 + k) hangs below folder (k - 1) / 10, the first ten
// below the root: a tree five to six levels deep. File j (reference
// 16 + folders + j) lies in folder j % folders.
class SyntheticVolume final : public IVolumeDevice {
public:
    // Folders are a tenth of the files but at least ten: 1,000,000 files give 100,000 folders, 50
    // files give 10.
    explicit SyntheticVolume(uint64_t fileCount)
        : files(fileCount), folders(fileCount / 10 > 10 ? fileCount / 10 : 10) {}

    const uint64_t files;
    const uint64_t folders;
    // Time spent inside Control making buffers, subtracted from the printed timings.
    double generating = 0;

    DWORD LogicalDriveStrings(DWORD size, wchar_t* buffer) override {
        // As GetLogicalDriveStrings does: "C:\" plus two terminating nulls needs 5 characters,
        // returned when the buffer is smaller; otherwise 4, the length without the final null.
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
        // A journal with NextUsn 1; any code other than enumeration succeeds without output.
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
        // References below 16 are never served, so a start of 0 begins at folder 0 (reference 16);
        // past the last file the call fails with ERROR_HANDLE_EOF.
        uint64_t next = input.StartFileReferenceNumber < 16 ? 16 : input.StartFileReferenceNumber;
        if (next >= 16 + folders + files) {
            ::SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        uint8_t* bytes = static_cast<uint8_t*>(out);
        // The first 8 bytes carry the reference to resume from, written after the loop; records
        // follow them.
        size_t used = 8;
        wchar_t name[40];
        for (; next < 16 + folders + files; ++next) {
            uint64_t parent;
            uint32_t attributes;
            int length;
            if (next < 16 + folders) {
                uint64_t k = next - 16;
                // Folders 0 to 9 sit below root record 5; folder k from 10 on sits below folder k
                // / 10 - 1, e.g. folder 25 below folder 1 (reference 17).
                parent = k < 10 ? 5 : 16 + (k / 10 - 1);
                attributes = FILE_ATTRIBUTE_DIRECTORY;
                length = swprintf(name, 40, L"Folder %llu", static_cast<unsigned long long>(k));
            } else {
                uint64_t j = next - 16 - folders;
                parent = 16 + j % folders;
                // Every 50th file is hidden, the rest carry only the archive bit.
                attributes = j % 50 == 0 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_ARCHIVE;
                length = swprintf(name, 40, L"文件 Report_%llu%ls", static_cast<unsigned long long>(j),
                                  kExtensions[j % 16]);
            }
            // A record that does not fit ends this buffer without advancing next, so the following
            // call starts with it; when all fit, next is one past the last reference and that call
            // reports EOF.
            if (usn::RecordSize(length) > outSize - used) break;
            used += usn::Write(bytes + used, next, parent, attributes, name, length);
        }
        std::memcpy(bytes, &next, 8);
        *returned = static_cast<DWORD>(used);
        generating += Seconds(start, Clock::now());
        return true;
    }
};

double PeakWorkingSetMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / 1048576.0;
}

// Times one full scan of a synthetic volume through the reader, the classifier and the category
// writers, then prints each phase, the rates and the peak working set.
void ScanPass(uint64_t files, bool wholeLists) {
    ScratchDataFolder data;
    CFileIndex& index = CFileIndex::Instance();
    // Classify and the writers need the extension table, empty lists and open databases first.
    index.BuildExtensionTable();
    index.SetListsForTesting({}, {}, {});
    index.OpenDatabases();
    SyntheticVolume device(files);
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);

    auto t0 = Clock::now();
    reader.ScanVolumes();
    auto t1 = Clock::now();
    size_t built = 0;
    // A first path build over every file, timed apart so it can be left out of the whole-pass
    // rate.
    for (size_t i = 0; i < reader.FileCount(); ++i) {
        bool isHidden = false;
        if (reader.BuildFilePath(i, isHidden)) ++built;
    }
    double buildSeconds = Seconds(t1, Clock::now());
    t1 = Clock::now();
    // As the catalog pass does it: a chunk of files classified, then stored;
    // "--whole-lists" classifies the whole volume first and keeps the
    // buffers, as earlier builds did.
    const size_t chunk = wholeLists ? reader.FileCount() + 1 : 65536;
    std::map<std::wstring, std::deque<PendingEntry>> pending;
    std::map<std::wstring, std::vector<int>> hidden;
    std::map<std::wstring, std::unique_ptr<CategoryWriter>> writers;
    double classifying = 0, storing = 0;
    size_t stored = 0;
    // Stores each category's pending entries with their hidden flags through a writer made on
    // first use and kept for later chunks.
    auto store = [&] {
        auto from = Clock::now();
        for (auto& [category, entries] : pending) {
            auto& writer = writers[category];
            if (!writer) writer = std::make_unique<CategoryWriter>(index.Database(category));
            stored += entries.size();
            writer->Store(entries, &hidden[category], index.insertedCounter());
        }
        storing += Seconds(from, Clock::now());
    };
    auto from = Clock::now();
    for (size_t i = 0; i < reader.FileCount(); ++i) {
        // Every 65,536 files the records before i are released and the chunk is stored; at i =
        // 65,536 files 0 to 65,535 go out, their paths already copied into pending.
        if (i % chunk == 0 && i > 0) {
            reader.ReleaseFilesBefore(i);
            classifying += Seconds(from, Clock::now());
            store();
            from = Clock::now();
        }
        bool isHidden = false;
        const wchar_t* path = reader.BuildFilePath(i, isHidden);
        if (!path) continue;
        std::wstring text(path), category;
        int32_t score = index.Classify(text, true, category);
        // -1 from Classify leaves the file out of every category, so it is not stored.
        if (score == -1) continue;
        pending[category].push_back(PendingEntry{std::move(text), score});
        hidden[category].push_back(isHidden ? 1 : 0);
    }
    // Releases the last, partial chunk; with --whole-lists the records stay until ReleaseScanData,
    // as that mode measures.
    if (!wholeLists) reader.ReleaseFilesBefore(reader.FileCount());
    classifying += Seconds(from, Clock::now());
    store();
    // Writers are destroyed inside the timed span, so any work on destruction counts toward the
    // whole pass.
    writers.clear();
    auto t3 = Clock::now();
    double peak = PeakWorkingSetMb();
    reader.ReleaseScanData();
    index.CloseDatabases();

    double read = Seconds(t0, t1) - device.generating;
    std::printf("synthetic volume: %llu files in %llu folders, record buffers %s\n",
                static_cast<unsigned long long>(device.files), static_cast<unsigned long long>(device.folders),
                wholeLists ? "kept, one list per category for the whole volume"
                           : "released, classified and stored in chunks of 65,536 files");
    std::printf("  generating the journal buffers (not counted): %.3f s\n", device.generating);
    std::printf("  ScanVolumes (records, folder paths):  %.3f s\n", read);
    std::printf("  BuildFilePath for %zu files:        %.3f s\n", built, buildSeconds);
    std::printf("  reading and path building:            %.0f files/s\n", built / (read + buildSeconds));
    std::printf("  paths again, Classify, pending lists: %.3f s\n", classifying);
    std::printf("  storing %zu rows:                   %.3f s\n", stored, storing);
    // From ScanVolumes to after storing, minus generation and the separate first path build, so
    // each file's path is built once in it.
    double whole = Seconds(t0, t3) - device.generating - buildSeconds;
    std::printf("  whole scanning pass (one path build): %.0f files/s (%.3f s)\n", built / whole, whole);
    std::printf("  peak working set:                     %.1f MB (%.1f bytes per file)\n", peak,
                peak * 1048576.0 / static_cast<double>(device.files));
}

// Times ListVolumeFolders over a folder tree into a fresh scan state and prints entries, files and
// entries per second.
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
    // Digits set the file count, --whole-lists switches mode, and any other argument runs only
    // that path's folder listing and exits; "200000 --whole-lists" scans 200,000 files in 20,000
    // folders.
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
