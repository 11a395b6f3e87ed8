/*
 * Builds usage-record bodies as ampersand-joined key=value pairs, each wide field converted to
 * UTF-8, and passes a finished body to the report sender.
 */
#include "searchui/open_records.h"

#include "catalog/sysinfo/text.h"
#include "report/report_records.h"

std::string OpenFileRecord(const OpenFileFields& f) {
    // openedFile picks File or Directory, and the fields always appear in this fixed order.
    return "Type=OpenFile&SearchType=" + WideToUtf8(f.category) + "&Index=" + std::to_string(f.index) +
           "&OpenWay=" + WideToUtf8(f.way) + "&InputText=" + WideToUtf8(f.inputText) +
           "&Description=" + WideToUtf8(f.name) + "&FileOrDirectory=" + (f.openedFile ? "File" : "Directory") +
           "&File=" + WideToUtf8(f.path);
}

std::string HideMainDlgRecord(const std::wstring& way) { return "Type=HideMainDlg&Way=" + WideToUtf8(way); }

std::string ResultNotFoundRecord(const std::wstring& category, const std::wstring& text) {
    return "Type=ResultNotFound&SearchType=" + WideToUtf8(category) + "&InputText=" + WideToUtf8(text);
}

void SendRecord(const std::string& body) { SendFormattedReport("%s\n", body.c_str()); }
