#pragma once
// Usage records of the file index.

#include <string>
#include <vector>

// GeneralSearchInitializationFailure, stage "InitWatchDir", with the calling
// thread's last error.
void ReportSearchInitFailure();
// FilesystemTypeReport: the fixed NTFS roots, then the other fixed roots.
void ReportFilesystemTypes(const std::vector<std::wstring>& ntfsRoots, const std::vector<std::wstring>& otherRoots);
// IndexCreateTime with the timing fields of a scanning catalog pass.
void ReportIndexCreateTime(const std::wstring& timings);
