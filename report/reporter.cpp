/*
 * Runs the process-wide report path. StartReporter creates a CReporterImpl whose Init reads the
 * report server setting, resolves it and starts the job scheduler, and publishes the reporter only
 * when Init returns 0. SubmitReport checks the setting, the published reporter and a debugger,
 * then scrambles a cut copy of the text and calls Report. Report queues one CDataReporter job per
 * datagram, and FlushReports waits on that scheduler.
 */
#include "report/reporter.h"

#include <winsock2.h>

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "report/job_scheduler.h"
#include "report/machine_id.h"
#include "report/report_jobs.h"
#include "report/report_records.h"
#include "report/report_scramble.h"
#include "shell/service_hosts.h"
#include "shell/settings.h"

namespace {

// Null until a reporter's Init succeeds in StartReporter.
std::atomic<IReporter*> g_reporter{nullptr};

uint32_t ResolveHost(const std::string& host) {
    if (host.empty()) return 0;
    const hostent* entry = ::gethostbyname(host.c_str());
    // Gives the first IPv4 address in network order, or 0 when the name is empty, does not resolve
    // or resolves to another family.
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]) return 0;
    uint32_t address = 0;
    std::memcpy(&address, entry->h_addr_list[0], sizeof address);
    return address;
}

// "reporterip" names the host; a ":port" suffix moves the report server off
// port 9000 (a test's own sink, or a server behind a port mapping). A suffix
// that is not a port leaves the host unresolved, so nothing is sent.
void ParseReportServer(const std::string& value, std::string& host, uint16_t& port) {
    host = value;
    port = kReportPort;
    // The last colon splits host from port: "host:9100" gives port 9100, "host:9x00" or
    // "host:70000" clears the host, and a value without a colon keeps port 9000.
    size_t colon = value.rfind(':');
    if (colon == std::string::npos) return;
    host = value.substr(0, colon);
    std::string digits = value.substr(colon + 1);
    unsigned long number = 0;
    // At most five digits keeps number from overflowing before the range check; after a non-digit
    // nothing more is added.
    bool valid = !digits.empty() && digits.size() <= 5;
    for (char c : digits) {
        if (c < '0' || c > '9') valid = false;
        if (valid) number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!valid || number == 0 || number > 65535) {
        host.clear();
        return;
    }
    port = static_cast<uint16_t>(number);
}

}  // namespace

int CReporterImpl::Init(const char*, const char*) {
    try {
        std::string host;
        uint16_t port = kReportPort;
        ParseReportServer(WideToGbk(ServiceAddress(Service::ReportServer)), host, port);
        SetReportDestination(ResolveHost(host), port);
        return StartJobScheduler();
    } catch (...) {
        return -1;
    }
}

void CReporterImpl::Shutdown() {
    ::Sleep(500);
    StopJobScheduler();
}

void CReporterImpl::Report(const char* data, int length, const char*) {
    // Data is copied by length, not up to a zero byte, so zeros made by scrambling are kept.
    if (!data || length < 0) return;
    try {
        QueueJob(new CDataReporter(std::string(data, static_cast<size_t>(length))));
    } catch (...) {
    }
}

extern "C" {

int __cdecl DllGetInterface(IReporter** out) {
    if (!out) return E_POINTER;
    CReporterImpl* reporter = new (std::nothrow) CReporterImpl;
    if (!reporter) return E_OUTOFMEMORY;
    *out = reporter;
    return 0;
}

int __cdecl DllReleaseReporter() { return 0; }
}

IReporter* CurrentReporter() { return g_reporter.load(); }

IReporter* ExchangeReporter(IReporter* reporter) { return g_reporter.exchange(reporter); }

void StartReporter(const std::string& pidText) {
    IReporter* reporter = nullptr;
    if (DllGetInterface(&reporter) != 0) return;
    if (reporter->Init(kClientVersion, pidText.c_str()) == 0) {
        ExchangeReporter(reporter);
    } else {
        // IReporter has no virtual destructor, so the object is deleted through its own type.
        delete static_cast<CReporterImpl*>(reporter);
    }
}

void SubmitReport(const char* text) {
    if (!text) return;
    int enabled = ReadSettingInt(L"enable_reportsomething", 1);
    IReporter* reporter = CurrentReporter();
    if (!reporter) return;
    if (::IsDebuggerPresent()) return;
    if (enabled != 1) return;
    try {
        size_t length = std::strlen(text);
        if (length > kSubmitBuffer - 1) length = kSubmitBuffer - 1;
        // Report gets an explicit length because scrambling can turn a byte into zero; a
        // 12,000-byte text is cut to 10,239 bytes, and only those are queued.
        std::vector<uint8_t> buffer(kSubmitBuffer, 0);
        std::memcpy(buffer.data(), text, length);
        ScrambleReport(buffer.data(), length);
        reporter->Report(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(length),
                         PidText().c_str());
    } catch (...) {
    }
}

bool FlushReports(unsigned timeoutMs) { return WaitForJobsDone(timeoutMs); }
