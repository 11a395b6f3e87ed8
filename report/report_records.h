#pragma once
// Usage records and the process-wide reporter.
//
// A record is "PID=<40 hex>&ClientVersion=1.2.0.27&" and its body, UTF-8,
// values inserted as they are (no escaping).

#include <string>

constexpr char kClientVersion[] = "1.2.0.27";
// Bodies formatted by SendFormattedReport are cut to this many bytes.
constexpr size_t kMaxFormattedBody = 1023;

// printf-style on narrow text; the record head is put in front. A body of
// 1,024 bytes or more is cut to 1,023 bytes at a character boundary.
void SendFormattedReport(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Sets up the process-wide reporter with the client version and the PID text.

// The PID field: the machine identifier as 40 upper-case hexadecimal digits.
// "PID=…&ClientVersion=1.2.0.27&Type=" and the type.
std::wstring ComposeReportHead(const std::wstring& type);

// Records of the search window (the window passes what it shows).
void ReportResultNotFound(const std::wstring& inputText);
void ReportHideMainDlg(const std::wstring& way);
// "Open" when value is 1, else "Close".
void ReportOptionChanged(const std::wstring& option, int value);
