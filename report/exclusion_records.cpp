/*
 * Builds the ExcludedFoldersChanged body from the action and the folder in UTF-8 and sends it as
 * one "%s\n" report.
 */
#include "report/exclusion_records.h"

#include "catalog/sysinfo/text.h"
#include "report/report_records.h"

void ReportExcludedFoldersChanged(const std::wstring& action, const std::wstring& folder) {
    std::string body = "Type=ExcludedFoldersChanged&Action=" + WideToUtf8(action) + "&Folder=" + WideToUtf8(folder);
    SendFormattedReport("%s\n", body.c_str());
}
