/*
 * Writes diagnostic records to a log file in the data folder, named after the running executable,
 * and copies each message to the debugger output. Records reach the file only between OpenDiagLog
 * and CloseDiagLog; at other times DiagLog reaches only the debugger. Each of the three channels
 * holds either DiagLog or a sink that discards, as InitDiagChannels switches them.
 */
#include "infra/diag_log.h"

#include <windows.h>
#include <tlhelp32.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/text.h"
#include "infra/data_folder.h"
#include "infra/win/handle.h"

namespace {

std::mutex g_logLock;
// Guarded by g_logLock; null while no log is open.
FILE* g_logFile = nullptr;

void Discard(std::wstring_view) {}

std::wstring RunningExeName() {
    // Finds the name by walking a snapshot of all processes for this process's id; the name is
    // empty when the snapshot fails or the id is not found.
    win::unique_handle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap || snap.get() == INVALID_HANDLE_VALUE) {
        snap.release();
        return {};
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD self = ::GetCurrentProcessId();
    for (BOOL ok = ::Process32FirstW(snap.get(), &entry); ok; ok = ::Process32NextW(snap.get(), &entry)) {
        if (entry.th32ProcessID == self) return entry.szExeFile;
    }
    return {};
}

}  // namespace

std::wstring DiagLogFileName(std::wstring_view exeName) {
    // The last three characters give way to "diagnose": "app.exe" becomes "app.diagnose", and a
    // name shorter than three characters gives just "diagnose".
    std::wstring name(exeName.substr(0, exeName.size() >= 3 ? exeName.size() - 3 : 0));
    return name + L"diagnose";
}

std::string FormatDiagRecord(std::wstring_view message, long clockValue) {
    // For example, "x" at a clock of 1500 gives "log=x|timestamp=1500\n"; clock() counts processor
    // time, not wall time.
    return "log=" + WideToGbk(message) + "|timestamp=" + std::to_string(clockValue) + "\n";
}

void DiagLog(std::wstring_view message) {
    std::string record = FormatDiagRecord(message, static_cast<long>(clock()));
    std::wstring debug(message);
    debug += L"\n";
    ::OutputDebugStringW(debug.c_str());
    std::lock_guard<std::mutex> lock(g_logLock);
    // The debugger copy is written before this check, so a message shows there even with no file
    // open.
    if (!g_logFile) return;
    fwrite(record.data(), 1, record.size(), g_logFile);
    fflush(g_logFile);
}

bool OpenDiagLogAt(const std::wstring& path, bool append) {
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        // A log already open is closed first, so a second call switches to the new file.
        if (g_logFile) fclose(g_logFile);
        // Text mode: the C run time writes "\r\n" for every "\n".
        g_logFile = _wfopen(path.c_str(), append ? L"at" : L"wt");
    }
    DiagLog(L"dumping started");
    return g_logFile != nullptr;
}

bool OpenDiagLog(bool append) {
    srand(::GetTickCount());
    setlocale(LC_CTYPE, ".936");
    std::wstring folder = DataFolderPath();
    EnsureDirectory(folder);
    std::wstring exe = RunningExeName();
    // Without the executable's name no file opens, and the start message goes only to the
    // debugger.
    if (exe.empty()) {
        DiagLog(L"dumping started");
        return false;
    }
    return OpenDiagLogAt(folder + DiagLogFileName(exe), append);
}

void CloseDiagLog() {
    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_logFile) fclose(g_logFile);
    g_logFile = nullptr;
}

condition_dump::condition_dump(bool enabled) : sink_(enabled ? &DiagLog : &Discard) {}
condition_dump::~condition_dump() = default;
void condition_dump::enable(bool on) { sink_ = on ? &DiagLog : &Discard; }

condition_dump& ScanDump() {
    static condition_dump channel;
    return channel;
}
condition_dump& LnkMonitorDump() {
    static condition_dump channel;
    return channel;
}
condition_dump& FileMonitorDump() {
    static condition_dump channel;
    return channel;
}

void InitDiagChannels(bool dumpFileList, bool monitorLnk, bool monitorFile) {
    ScanDump().enable(dumpFileList);
    LnkMonitorDump().enable(monitorLnk);
    FileMonitorDump().enable(monitorFile);
}
