// The change journal's enumeration output as the volume hands it over, read
// into a full scan's state: records that cannot be framed end the buffer,
// hostile ones are skipped, and every path built stays within its bounds,
// also while the catalog pass hands the blocks back.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fileindex/schedule/scan_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CScanState scan;
    scan.SetFileFilter([](std::wstring_view name) { return name.empty() || name.back() != L'~'; });
    const int drive = 2;
    scan.AddRoot(drive);
    (void)scan.AddEnumOutput(data, size, drive);
    scan.BuildDirectoryPaths();
    size_t files = scan.FileCount();
    if (files > scan.FileRecordCount()) abort();
    for (size_t i = 0; i < files; ++i) {
        bool hidden = false;
        std::wstring_view path = scan.FilePath(i, hidden);
        if (path.size() > CScanState::kMaxFilePath) abort();
        if (!path.empty() && path.data()[path.size()] != L'\0') abort();
        if (i == files / 2) scan.ReleaseFilesBefore(i);
    }
    scan.Release();
    return 0;
}
