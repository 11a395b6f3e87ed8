/*
 * Tests CVolumeReader against FakeVolumeDevice. OpenVolumes puts fixed NTFS drives in ntfsRoots,
 * where their journal is queried and created if needed, and other fixed file systems in a list for
 * the caller. ScanVolumes enumerates each NTFS volume in buffers bounded by the journal's next
 * USN. It folds names to lower case and joins parent chains into paths kept apart per volume,
 * falling back to listing folders when the journal can't be read. The tests also cover releasing
 * blocks during the catalog pass, the file and folder filters, hostile records, path length limits
 * and the scan log.
 */
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/usn_record.h"
#include "fileindex/disk/volume_reader.h"
#include "infra/diag_log.h"
#include "tests/fileindex/disk/fake_volume_device.h"
#include "tests/support/scratch.h"

namespace {

constexpr uint32_t kDir = FILE_ATTRIBUTE_DIRECTORY;

// BuildFilePath returns null for a file that has no path or is already released, so such files are
// left out of the set.
std::set<std::wstring> AllPaths(CVolumeReader& reader, std::set<std::wstring>* hidden = nullptr) {
    std::set<std::wstring> paths;
    for (size_t i = 0; i < reader.FileCount(); ++i) {
        bool isHidden = false;
        const wchar_t* path = reader.BuildFilePath(i, isHidden);
        if (!path) continue;
        paths.insert(path);
        if (isHidden && hidden) hidden->insert(path);
    }
    return paths;
}

std::string RecordBytes(uint64_t reference, uint64_t parent, uint32_t attributes, const std::wstring& name) {
    UsnBuffer one;
    one.Add(reference, parent, attributes, name);
    // Drops the 8-byte next start number, leaving the bytes of one record to pass to Raw.
    return one.bytes().substr(8);
}

template <typename T>
void Patch(std::string& bytes, size_t offset, T value) {
    // Overwrites one field in host byte order to make a damaged record.
    std::memcpy(&bytes[offset], &value, sizeof value);
}

// Reads the log written while `body` runs, with the scan channel on.
template <typename Body>
std::string CaptureLog(Body body) {
    ScratchFolder scratch;
    std::wstring path = scratch.file(L"t.diagnose");
    // Only the first channel is turned on. It is switched off again after the body runs, so the
    // other tests write nothing.
    InitDiagChannels(true, false, false);
    OpenDiagLogAt(path);
    body();
    CloseDiagLog();
    InitDiagChannels(false, false, false);
    // The log is read while the scratch folder still exists.
    return ReadFileBytes(path);
}

}  // namespace

TEST(VolumeReader, FixedNtfsFatAndDvdGoToTheirLists) {
    FakeVolumeDevice device;
    device.drives[L'C'] = FakeDrive{};
    // The CD-ROM drive is neither opened nor reported, while E, being FAT32, goes to others and is
    // never opened.
    device.drives[L'D'].type = DRIVE_CDROM;
    device.drives[L'E'].fileSystem = L"FAT32";
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    std::string log = CaptureLog([&] { reader.OpenVolumes(others); });

    EXPECT_EQ(reader.ntfsRoots(), std::vector<std::wstring>{L"C:\\"});
    EXPECT_EQ(others, std::vector<std::wstring>{L"E:\\"});
    EXPECT_EQ(device.opened, std::vector<std::wstring>{L"\\\\.\\C:"});
    // Journal data is indexed by drive letter counting from A, so index 2 is C.
    // SetListRootForTesting uses the same index.
    EXPECT_EQ(reader.nextUsn(2), 4242);
    EXPECT_NE(log.find("log=type=openntfs|disk=C:\\;|"), std::string::npos) << log;
    EXPECT_NE(log.find("log=type=openfat|disk=E:\\;|"), std::string::npos) << log;
}

TEST(VolumeReader, JournalIsCreatedWhenMissingOrBeingDeleted) {
    struct Case {
        DWORD queryError;
        std::vector<DWORD> codes;
        uint64_t maximum, delta;
    } cases[] = {
        {1179, {FSCTL_QUERY_USN_JOURNAL, FSCTL_CREATE_USN_JOURNAL, FSCTL_QUERY_USN_JOURNAL}, 8388608, 1048576},
        {1178,
         {FSCTL_QUERY_USN_JOURNAL, FSCTL_DELETE_USN_JOURNAL, FSCTL_CREATE_USN_JOURNAL, FSCTL_QUERY_USN_JOURNAL},
         33554432,
         4194304},
    };
    for (const Case& c : cases) {
        FakeVolumeDevice device;
        // One failed query sends the reader to create the journal and query again. The second
        // case's error also makes it delete the journal before creating it.
        device.drives[L'C'].queryErrors = {c.queryError};
        CVolumeReader reader(device);
        std::vector<std::wstring> others;
        reader.OpenVolumes(others);
        EXPECT_EQ(device.CodesOf(L'C'), c.codes) << c.queryError;
        EXPECT_EQ(reader.nextUsn(2), 4242) << "the second query's next USN bounds the scan";
        for (const auto& control : device.controls) {
            if (control.code == FSCTL_CREATE_USN_JOURNAL) {
                // Journal sizes differ by case: 8 MiB with a 1 MiB delta, or 32 MiB with a 4 MiB
                // delta.
                ASSERT_EQ(control.input.size(), 16u);
                CREATE_USN_JOURNAL_DATA create;
                std::memcpy(&create, control.input.data(), 16);
                EXPECT_EQ(create.MaximumSize, c.maximum);
                EXPECT_EQ(create.AllocationDelta, c.delta);
            }
            if (control.code == FSCTL_DELETE_USN_JOURNAL) {
                ASSERT_EQ(control.input.size(), 16u);
                DELETE_USN_JOURNAL_DATA remove;
                std::memcpy(&remove, control.input.data(), 16);
                EXPECT_EQ(remove.UsnJournalID, 0u);
                EXPECT_EQ(remove.DeleteFlags, 2u);
            }
        }
    }
}

TEST(VolumeReader, PathsAreFoldedAndBuiltAcrossBuffers) {
    FakeVolumeDevice device;
    UsnBuffer first(300);
    first.Dir(100, 5, L"Work").File(201, 5, L"ROOT.txt");
    // File 200 comes before its folder Q1, and Q1's parent comes from the earlier buffer. Paths
    // therefore can only be built after every buffer has been read. Reference 5 is the root.
    UsnBuffer second(900);
    second.File(200, 101, L"Report.DOC", FILE_ATTRIBUTE_HIDDEN).Dir(101, 100, L"Q1").File(202, 101, L"数据.xls");
    device.drives[L'C'].outputs = {first.bytes(), second.bytes()};
    UsnBuffer d;
    d.File(300, 5, L"ReadMe.TXT");
    device.drives[L'D'].outputs = {d.bytes()};
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    std::string log = CaptureLog([&] { reader.ScanVolumes(); });

    std::set<std::wstring> hidden;
    EXPECT_EQ(AllPaths(reader, &hidden),
              (std::set<std::wstring>{L"c:\\work\\q1\\report.doc", L"c:\\root.txt", L"c:\\work\\q1\\数据.xls",
                                      L"d:\\readme.txt"}));
    EXPECT_EQ(hidden, std::set<std::wstring>{L"c:\\work\\q1\\report.doc"});

    // The scan is bounded by the journal's next USN, and every call starts
    // where the last answer said.
    std::vector<uint64_t> starts;
    for (const auto& control : device.controls) {
        if (control.drive != L'C' || control.code != FSCTL_ENUM_USN_DATA) continue;
        MFT_ENUM_DATA input;
        ASSERT_EQ(control.input.size(), sizeof input);
        std::memcpy(&input, control.input.data(), sizeof input);
        EXPECT_EQ(input.HighUsn, 4242);
        starts.push_back(input.StartFileReferenceNumber);
    }
    // The first call starts at 0. Each later call starts at the number that leads the previous
    // answer: 300, then 900.
    EXPECT_EQ(starts, (std::vector<uint64_t>{0, 300, 900}));
    EXPECT_NE(log.find("type=scandisk|files=4|"), std::string::npos) << log;
    EXPECT_NE(log.find("type=scandisk|dirs=4|"), std::string::npos) << log;
    EXPECT_NE(log.find("scandisk|C:\\ read through the change journal"), std::string::npos) << log;

    // Releasing the scan data leaves no files and no paths.
    reader.ReleaseScanData();
    EXPECT_EQ(reader.FileCount(), 0u);
    EXPECT_EQ(reader.scanState().PathCount(), 0u);
}

// The catalog pass hands the file blocks back as it goes: a block goes once
// none of its files is ahead, and the files after it keep their paths, asked
// for in any order.
TEST(VolumeReader, BlocksGoOnceTheirFilesArePassed) {
    FakeVolumeDevice device;
    std::vector<std::string> outputs;
    const std::wstring padding(100, L'x');
    auto name = [&](int i) { return padding + std::to_wstring(i) + L".doc"; };
    for (int b = 0; b < 4; ++b) {
        // Each buffer leads with the next start, 1100, 2100 and so on. Odd files sit in Q1 and
        // even files in Work.
        UsnBuffer buffer(100 + 1000 * (b + 1));
        if (b == 0) buffer.Dir(10, 5, L"Work").Dir(11, 10, L"Q1");
        for (int i = 1000 * b; i < 1000 * (b + 1); ++i) buffer.File(100 + i, i % 2 ? 11 : 10, name(i));
        outputs.push_back(buffer.bytes());
    }
    device.drives[L'C'].outputs = outputs;
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    reader.ScanVolumes();
    ASSERT_EQ(reader.FileCount(), 4000u);
    // About 110 characters a record: the blocks end after files 1189, 2369 and 3549.
    ASSERT_EQ(reader.scanState().BlockCount(), 4u);
    auto path = [&](size_t i) {
        bool hidden = false;
        const wchar_t* p = reader.BuildFilePath(i, hidden);
        return std::wstring(p ? p : L"(null)");
    };
    auto expected = [&](int i) { return std::wstring(i % 2 ? L"c:\\work\\q1\\" : L"c:\\work\\") + name(i); };

    // Files below the mark return null even when their block is still held: 1499 lies in the block
    // that ends at 2369.
    reader.ReleaseFilesBefore(1500);
    EXPECT_EQ(reader.scanState().BlockCount(), 3u) << "the first block only";
    EXPECT_EQ(path(1499), L"(null)");
    // Later files are asked for out of order and across the remaining blocks, and they still get
    // their full paths.
    for (int i : {3001, 1500, 2369, 2370, 3550, 3549, 1501, 3999}) EXPECT_EQ(path(i), expected(i)) << i;
    // Release only moves forward, so a mark below the current one frees nothing.
    reader.ReleaseFilesBefore(2);
    EXPECT_EQ(path(1500), expected(1500)) << "a lower mark gives nothing back";
    reader.ReleaseFilesBefore(99999);
    EXPECT_EQ(reader.scanState().BlockCount(), 0u);
    EXPECT_EQ(path(3999), L"(null)");
    reader.ReleaseScanData();
    EXPECT_EQ(reader.FileCount(), 0u);
}

// Files the filter refuses never take room, wherever they lie among the kept
// ones; their records still count, in the log too.
TEST(VolumeReader, FilteredFilesAreCountedButNotKept) {
    FakeVolumeDevice device;
    UsnBuffer first(300), second(900);
    // Folders never pass through the filter, and hidden files are filtered like any other.
    first.Dir(100, 5, L"Work").File(201, 100, L"a.DLL").File(202, 100, L"Plan.DOC", FILE_ATTRIBUTE_HIDDEN);
    second.File(203, 100, L"b.dll").File(204, 5, L"c.doc").File(205, 100, L"d.log");
    device.drives[L'C'].outputs = {first.bytes(), second.bytes()};
    CVolumeReader reader(device);
    std::vector<std::wstring> names;
    reader.SetFileFilter([&](std::wstring_view name) {
        names.emplace_back(name);
        return name.size() > 4 && name.substr(name.size() - 4) == L".doc";
    });
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    std::string log = CaptureLog([&] { reader.ScanVolumes(); });

    // The filter sees each name folded to lower case, in record order, across both buffers.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.dll", L"plan.doc", L"b.dll", L"c.doc", L"d.log"}))
        << "the filter reads folded names";
    EXPECT_EQ(reader.FileCount(), 2u);
    // FileCount counts the 2 files kept, while FileRecordCount counts all 5 records read.
    EXPECT_EQ(reader.scanState().FileRecordCount(), 5u);
    std::set<std::wstring> hidden;
    EXPECT_EQ(AllPaths(reader, &hidden), (std::set<std::wstring>{L"c:\\work\\plan.doc", L"c:\\c.doc"}));
    EXPECT_EQ(hidden, std::set<std::wstring>{L"c:\\work\\plan.doc"});
    EXPECT_NE(log.find("type=scandisk|files=5|"), std::string::npos) << log;
}

TEST(VolumeReader, EqualMftNumbersOnTwoVolumesStayApart) {
    FakeVolumeDevice device;
    UsnBuffer c, e;
    // Both volumes use references 40 and 41, so folder lookups must be keyed by volume as well as
    // reference.
    c.Dir(40, 5, L"alpha").File(41, 40, L"a.doc");
    e.Dir(40, 5, L"beta").File(41, 40, L"b.doc");
    device.drives[L'C'].outputs = {c.bytes()};
    device.drives[L'E'].outputs = {e.bytes()};
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    reader.ScanVolumes();
    EXPECT_EQ(AllPaths(reader), (std::set<std::wstring>{L"c:\\alpha\\a.doc", L"e:\\beta\\b.doc"}));
}

TEST(VolumeReader, BrokenChainsLoseTheirDirectoryAndFiles) {
    FakeVolumeDevice device;
    UsnBuffer c;
    // The parent 999 never appears, so orphan and its file have no path.
    c.Dir(10, 999, L"orphan").File(11, 10, L"lost.doc");
    // Folders 20 and 21 name each other as parents. The chain never reaches the root, so both
    // folders and circle.doc are dropped.
    c.Dir(20, 21, L"loopA").Dir(21, 20, L"loopB").File(22, 20, L"circle.doc");
    c.File(30, 5, L"kept.doc");
    device.drives[L'C'].outputs = {c.bytes()};
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    reader.ScanVolumes();
    EXPECT_EQ(AllPaths(reader), std::set<std::wstring>{L"c:\\kept.doc"});
    EXPECT_EQ(reader.scanState().PathCount(), 1u) << "only the root has a path";
}

// Each hostile record sits between two good files. `endsBuffer` says whether
// the file after it is lost with the rest of that buffer.
TEST(VolumeReader, HostileRecordsAreSkippedOrEndTheBuffer) {
    struct Case {
        const char* what;
        std::string record;
        bool endsBuffer;
        size_t cut = 0;  // bytes cut off the returned length
    };
    // A well-formed record whose fields the cases overwrite one at a time.
    std::string good = RecordBytes(60, 5, 0, L"middle.doc");
    auto with = [&](size_t offset, auto value) {
        std::string r = good;
        Patch(r, offset, value);
        return r;
    };
    // A bad record length leaves no way to find the next record, so the rest of the buffer is
    // lost. With other faults the length still steps past the record, and only that record is
    // skipped. References and parents from 2^27 up are refused.
    std::vector<Case> cases = {
        {"record length 0", with(usn::kOffsetLength, uint32_t{0}), true},
        {"record length below the header", with(usn::kOffsetLength, uint32_t{24}), true},
        {"record past the returned bytes", with(usn::kOffsetLength, uint32_t{4096}), true},
        {"name past the record", with(usn::kOffsetNameLength, uint16_t{400}), false},
        {"odd name length", with(usn::kOffsetNameLength, uint16_t{7}), false},
        {"reference 2^27", with(usn::kOffsetReference, uint64_t{1} << 27), false},
        {"parent 2^27", with(usn::kOffsetParent, (uint64_t{1} << 27) + 5), false},
        {"entry number above 32 bits", with(usn::kOffsetReference, uint64_t{1} << 40), false},
        {"version 3 record", with(usn::kOffsetMajorVersion, uint16_t{3}), false},
    };
    for (const Case& c : cases) {
        FakeVolumeDevice device;
        UsnBuffer buffer;
        buffer.File(50, 5, L"before.doc").Raw(c.record).File(70, 5, L"after.doc");
        device.drives[L'C'].outputs = {buffer.bytes()};
        CVolumeReader reader(device);
        std::vector<std::wstring> others;
        reader.OpenVolumes(others);
        reader.ScanVolumes();
        std::set<std::wstring> expected{L"c:\\before.doc"};
        if (!c.endsBuffer) expected.insert(L"c:\\after.doc");
        EXPECT_EQ(AllPaths(reader), expected) << c.what;
    }

    // A header cut by the returned length ends the buffer without reading it.
    FakeVolumeDevice device;
    UsnBuffer buffer;
    buffer.File(50, 5, L"before.doc").File(70, 5, L"after.doc");
    // Only 40 bytes of after.doc's record remain in the answer.
    buffer.bytes().resize(buffer.lastRecord() + 40);
    device.drives[L'C'].outputs = {buffer.bytes()};
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    reader.ScanVolumes();
    EXPECT_EQ(AllPaths(reader), std::set<std::wstring>{L"c:\\before.doc"});
}

TEST(VolumeReader, OverlongPathsAreLeftOut) {
    FakeVolumeDevice device;
    UsnBuffer c;
    std::wstring n250(250, L'x'), n200(200, L'y'), n450(450, L'z');
    // 3 + 3 * 251 = 756 characters: no room in a path block.
    c.Dir(10, 5, n250).Dir(11, 10, n250).Dir(12, 11, n250).File(13, 12, L"deep.doc");
    // 3 + 3 * 201 = 606 characters of folder, then a 450-character name.
    c.Dir(20, 5, n200).Dir(21, 20, n200).Dir(22, 21, n200).File(23, 22, n450).File(24, 22, L"fits.doc");
    device.drives[L'C'].outputs = {c.bytes()};
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    reader.ScanVolumes();
    std::wstring fits = L"c:\\" + n200 + L"\\" + n200 + L"\\" + n200 + L"\\fits.doc";
    // deep.doc would need 756 + 9 characters and is left out, as is the 450-character name after
    // 606 characters of folder. fits.doc needs 614 characters and is kept.
    EXPECT_EQ(AllPaths(reader), std::set<std::wstring>{fits});
}

TEST(VolumeReader, AnAnswerThatDoesNotMoveOnEndsTheVolume) {
    FakeVolumeDevice device;
    // The next start is 0, so every answer points back to where the scan began. The reader stops
    // after one buffer instead of looping forever.
    UsnBuffer c(0);
    c.File(30, 5, L"same.doc");
    device.drives[L'C'].outputs = {c.bytes()};
    device.drives[L'C'].repeatLast = true;
    CVolumeReader reader(device);
    std::vector<std::wstring> others;
    reader.OpenVolumes(others);
    reader.ScanVolumes();
    EXPECT_EQ(reader.FileCount(), 1u);
}

TEST(VolumeReader, UnreadableJournalFallsBackToListingFolders) {
    ScratchFolder tree;
    ASSERT_TRUE(::CreateDirectoryW(tree.file(L"Sub").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(tree.file(L"Skip").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(tree.file(L"Sub\\文件夹").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(tree.file(L"Top.TXT"), "x"));
    ASSERT_TRUE(WriteFileBytes(tree.file(L"Sub\\文件夹\\报告.doc"), "x"));
    ASSERT_TRUE(WriteFileBytes(tree.file(L"Sub\\secret.doc"), "x"));
    ASSERT_TRUE(WriteFileBytes(tree.file(L"Skip\\no.doc"), "x"));
    ASSERT_TRUE(::SetFileAttributesW(tree.file(L"Sub\\secret.doc").c_str(), FILE_ATTRIBUTE_HIDDEN));

    struct Case {
        const char* what;
        DWORD openError;
        std::deque<DWORD> queryErrors;
        DWORD enumError;
    } cases[] = {
        {"volume cannot be opened", ERROR_ACCESS_DENIED, {}, ERROR_HANDLE_EOF},
        {"journal query not supported", 0, {ERROR_NOT_SUPPORTED}, ERROR_HANDLE_EOF},
        {"enumeration not supported", 0, {}, ERROR_NOT_SUPPORTED},
    };
    // Each case breaks the journal at a different step: open, query or enumeration. Every one
    // falls back to listing the folder set as C's root.
    for (const Case& c : cases) {
        FakeVolumeDevice device;
        FakeDrive& drive = device.drives[L'C'];
        drive.openError = c.openError;
        drive.queryErrors = c.queryErrors;
        drive.endError = c.enumError;
        CVolumeReader reader(device);
        reader.SetListRootForTesting(2, tree.path());
        std::wstring skip = LowerKeepWide(tree.file(L"Skip\\"));
        // The folder filter is given lowercased paths with a trailing backslash, and Skip with its
        // no.doc is kept out.
        reader.SetFolderFilter([skip](const std::wstring& folder) { return folder == skip; });
        std::vector<std::wstring> others;
        reader.OpenVolumes(others);
        // C stays in ntfsRoots even when its volume can't be opened.
        EXPECT_EQ(reader.ntfsRoots(), std::vector<std::wstring>{L"C:\\"}) << c.what;
        std::set<std::wstring> hidden;
        std::string log = CaptureLog([&] { reader.ScanVolumes(); });
        EXPECT_EQ(AllPaths(reader, &hidden), (std::set<std::wstring>{L"c:\\top.txt", L"c:\\sub\\文件夹\\报告.doc",
                                                                     L"c:\\sub\\secret.doc"}))
            << c.what;
        EXPECT_EQ(hidden, std::set<std::wstring>{L"c:\\sub\\secret.doc"}) << c.what;
        EXPECT_NE(log.find("scandisk|C:\\ read by listing folders"), std::string::npos) << c.what << log;
    }
}
