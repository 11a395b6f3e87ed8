/*
 * Builds usage records as narrow UTF-8 text and hands each to SubmitReport with the PID and
 * client-version head in front. The Report* helpers assemble a body and pass it as a "%s\n"
 * argument, and WholeCharacters keeps a cut body from ending inside a character.
 */
#include "report/report_records.h"

#include <cstdarg>
#include <cstdio>

#include "catalog/sysinfo/text.h"
#include "report/machine_id.h"
#include "report/reporter.h"
#include "shell/settings.h"

namespace {

// Backs off a cut that fell inside a UTF-8 sequence.
size_t WholeCharacters(const char* text, size_t length) {
    // Walks back over continuation bytes (10xxxxxx) to the lead byte and keeps the cut only if the
    // lead's whole sequence fits. Example: a three-byte lead at 1021 with one continuation at 1022
    // leaves 2 of 3 bytes, so 1021 is returned.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return length;
    unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) >= need ? length : start - 1;
}

}  // namespace

std::wstring ComposeReportHead(const std::wstring& type) {
    return L"PID=" + GbkToWide(PidText()) + L"&ClientVersion=" + GbkToWide(kClientVersion) + L"&Type=" + type;
}

void SendFormattedReport(const char* format, ...) {
    if (!format) return;
    char body[kMaxFormattedBody + 1] = {};
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(body, sizeof body, format, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf gives the untruncated length, so 1023 or more means only the first 1023 bytes were
    // kept; a cut also drops the "\n" the callers append.
    size_t length = static_cast<size_t>(written) < kMaxFormattedBody ? static_cast<size_t>(written)
                                                                     : WholeCharacters(body, kMaxFormattedBody);
    try {
        std::string record = "PID=" + PidText() + "&ClientVersion=" + kClientVersion + "&";
        record.append(body, length);
        SubmitReport(record.c_str());
    } catch (...) {
    }
}

void ReportResultNotFound(const std::wstring& inputText) {
    std::string body = "Type=ResultNotFound&SearchType=" + WideToUtf8(ReadSettingString(L"SearchType", L"")) +
                       "&InputText=" + WideToUtf8(inputText);
    SendFormattedReport("%s\n", body.c_str());
}

void ReportHideMainDlg(const std::wstring& way) {
    SendFormattedReport("%s\n", ("Type=HideMainDlg&Way=" + WideToUtf8(way)).c_str());
}

void ReportOptionChanged(const std::wstring& option, int value) {
    std::string body = "Type=OptionChanged&Option=" + WideToUtf8(option) + "&Action=" + (value == 1 ? "Open" : "Close");
    SendFormattedReport("%s\n", body.c_str());
}
