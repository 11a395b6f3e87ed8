#include "report/index_reports.h"

// Records are dropped until the reporter engine exists.

void ReportSearchInitFailure() {}
void ReportFilesystemTypes(const std::vector<std::wstring>&, const std::vector<std::wstring>&) {}
void ReportIndexCreateTime(const std::wstring&) {}
