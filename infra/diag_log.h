#pragma once
// The diagnostic log: one trace file per run in the data folder, named after
// the program ("quendo.exe" writes "quendo.diagnose"), emptied at each start,
// in code page 936. Records are "log=<message>|timestamp=<clock()>".

#include <string>
#include <string_view>

// Writes one record to the log file and to the debugger output. Safe from any
// thread: a record is never split by another thread's record.
void DiagLog(std::wstring_view message);

// Opens the log for this process (creates the data folder first) and writes
// "dumping started". Records written before, or when the file cannot be
// opened, reach the debugger output only. A copy started while another runs
// appends instead of emptying the running copy's log.
bool OpenDiagLog(bool append = false);
bool OpenDiagLogAt(const std::wstring& path, bool append = false);
void CloseDiagLog();

// "quendo.exe" -> "quendo.diagnose": the last three characters are replaced.
std::wstring DiagLogFileName(std::wstring_view exeName);
std::string FormatDiagRecord(std::wstring_view message, long clockValue);

// A diagnostic channel: fixed for the run to either the log or nothing.
class condition_dump {
public:
    using Sink = void (*)(std::wstring_view);

    explicit condition_dump(bool enabled = false);
    virtual ~condition_dump();

    void send(std::wstring_view message) const { sink_(message); }
    // Senders check this before building an expensive message.
    bool enabled() const { return sink_ == &DiagLog; }
    void enable(bool on);

private:
    Sink sink_;
};

// The three switches, read once at start ("dump_file_list",
// "enable_monitor_lnk", "enable_monitor_file").
void InitDiagChannels(bool dumpFileList, bool monitorLnk, bool monitorFile);
condition_dump& ScanDump();
condition_dump& LnkMonitorDump();
condition_dump& FileMonitorDump();
