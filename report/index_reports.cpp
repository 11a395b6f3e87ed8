/*
 * Composes the index usage reports. Each one puts the report head for its type before the wide
 * fields, converts the whole text to UTF-8 and passes it to SubmitReport.
 */
#include "report/index_reports.h"

#include <windows.h>

#include <cwchar>

#include "catalog/sysinfo/text.h"
#include "report/report_records.h"
#include "report/reporter.h"

namespace {

void Submit(const std::wstring& type, const std::wstring& fields) {
    SubmitReport(WideToUtf8(ComposeReportHead(type) + fields).c_str());
}

std::wstring RootList(const std::vector<std::wstring>& roots) {
    std::wstring list;
    // Every root is followed by ";", so {"C:\", "D:\"} gives "C:\;D:\;", and no roots give an
    // empty field.
    for (const auto& root : roots) list += root + L";";
    return list;
}

}  // namespace

void ReportSearchInitFailure() {
    // The last error is read first, before any later call can overwrite it.
    const DWORD error = ::GetLastError();
    wchar_t fields[100] = {};
    // At most 99 characters go into the zeroed 100-character buffer, so it stays terminated.
    _snwprintf(fields, 99, L"&Stage=%ls&ErrorCode=%d", L"InitWatchDir", static_cast<int>(error));
    Submit(L"GeneralSearchInitializationFailure", fields);
}

void ReportFilesystemTypes(const std::vector<std::wstring>& ntfsRoots, const std::vector<std::wstring>& otherRoots) {
    Submit(L"FilesystemTypeReport", L"&Driver=" + RootList(ntfsRoots) + L"&FSType=NTFS&Driver=" +
                                        RootList(otherRoots) + L"&FSType=FAT32");
}

void ReportIndexCreateTime(const std::wstring& timings) { Submit(L"IndexCreateTime", timings); }
