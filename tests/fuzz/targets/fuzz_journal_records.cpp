// The change journal's enumeration output as the volume hands it over, read
// into a full scan's state: records that cannot be framed end the buffer,
// hostile ones are skipped, and every path built stays within its bounds,
// also while the catalog pass hands the blocks back.

#include <cstdint>
#include <string_view>

#include "fileindex/schedule/scan_state.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CScanState scan;
    scan.SetFileFilter([](std::wstring_view name) { return name.empty() || name.back() != L'~'; });
    const int drive = 2;
    scan.AddRoot(drive);
    (void)scan.AddEnumOutput(data, size, drive);
    scan.BuildDirectoryPaths();
    size_t files = scan.FileCount();
    Check(files <= scan.FileRecordCount());
    for (size_t i = 0; i < files; ++i) {
        bool hidden = false;
        std::wstring_view path = scan.FilePath(i, hidden);
        Check(path.size() <= CScanState::kMaxFilePath);
        Check(path.empty() || path.data()[path.size()] == L'\0');
        if (i == files / 2) scan.ReleaseFilesBefore(i);
    }
    scan.Release();
    return 0;
}
