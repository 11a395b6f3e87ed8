#pragma once
// The reporter engine behind IReporter, which quendo.exe also exports to other
// processes through DllGetInterface.

#include <string>

// Slots in this order, standard interface calling convention; no destructor.
struct IReporter {
    // Resolves the report host and starts the sender thread: 0, or -1.
    virtual int __stdcall Init(const char* version, const char* pid) = 0;
    // Waits 500 ms, then stops the sender thread.
    virtual void __stdcall Shutdown() = 0;
    // Queues one datagram of length bytes; extra is not used.
    virtual void __stdcall Report(const char* data, int length, const char* extra) = 0;
};

class CReporterImpl : public IReporter {
public:
    int __stdcall Init(const char* version, const char* pid) override;
    void __stdcall Shutdown() override;
    void __stdcall Report(const char* data, int length, const char* extra) override;
    virtual ~CReporterImpl() = default;
};

extern "C" {
// A new reporter in *out: 0, or E_OUTOFMEMORY with *out untouched.
int __cdecl DllGetInterface(IReporter** out);
int __cdecl DllReleaseReporter();
}

// A record text (UTF-8, up to its first zero byte) is scrambled into a
// 10,240-byte buffer and queued, unless no reporter runs, a debugger is
// attached or "enable_reportsomething" is not 1. Longer texts are cut to
// 10,239 bytes.
void SubmitReport(const char* text);

constexpr size_t kSubmitBuffer = 10240;

// Starts the process-wide reporter for this client's version and PID text;
// without one, records are dropped.
void StartReporter(const std::string& pidText);

// The process-wide reporter, or null when none was started.
IReporter* CurrentReporter();
// Makes reporter the process-wide one; gives back the previous one.
IReporter* ExchangeReporter(IReporter* reporter);

// Waits, at most timeoutMs, until every queued datagram is sent or dropped.
bool FlushReports(unsigned timeoutMs);
