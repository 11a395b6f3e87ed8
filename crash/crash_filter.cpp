#include "crash/crash_filter.h"

#include <dbghelp.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "infra/data_folder.h"
#include "infra/win/handle.h"

namespace {

std::atomic<int> g_dumpType{MiniDumpWithDataSegs};
// The thread the filter is working for, 0 while it works for none: the
// filter runs at most once even when two threads crash together.
std::atomic<DWORD> g_owner{0};

constexpr size_t kCommandBuffer = 8192;

// The dump writer gets this long; a stuck one must not keep the report from
// starting.
constexpr auto kDumpWait = std::chrono::seconds(30);

// A second crashing thread gives the first entry this long to write its
// evidence and end the process; longer than the first entry can take.
constexpr DWORD kSecondEntryWaitMs = 60 * 1000;

struct DumpJob {
    std::wstring path;
    EXCEPTION_POINTERS* exception;
    DWORD crashedThread;
    std::promise<void> done;
};

void WriteMiniDump(DumpJob& job) {
    win::unique_file file(
        ::CreateFileW(job.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    MINIDUMP_EXCEPTION_INFORMATION info{};
    info.ThreadId = job.crashedThread;
    info.ExceptionPointers = job.exception;
    info.ClientPointers = FALSE;
    ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file.get(),
                        static_cast<MINIDUMP_TYPE>(g_dumpType.load()), &info, nullptr, nullptr);
}

// The dump is written from a thread of its own: the crashed thread's stack
// may be all but spent, and a fault inside the dump writer then stops only
// that thread (its own entry into the filter waits), not the report that
// follows.
void WriteMiniDumpAside(const std::wstring& path, EXCEPTION_POINTERS* exception) {
    auto job = std::make_shared<DumpJob>();
    job->path = path;
    job->exception = exception;
    job->crashedThread = ::GetCurrentThreadId();
    std::future<void> done = job->done.get_future();
    try {
        std::thread([job] {
            WriteMiniDump(*job);
            job->done.set_value();
        }).detach();
    } catch (...) {
        WriteMiniDump(*job);
        return;
    }
    done.wait_for(kDumpWait);
}

}  // namespace

std::wstring CrashReporterPath() { return ModuleFolderPath() + L"\\faultpost.exe"; }

bool WriteProcessList(const std::wstring& command, const std::wstring& outputFile) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    win::unique_file output(::CreateFileW(outputFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                          &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) return false;

    std::vector<wchar_t> line(kCommandBuffer, L'\0');
    command.copy(line.data(), std::min(command.size(), kCommandBuffer - 1));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.get();
    startup.hStdError = output.get();
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION process{};
    BOOL created = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                    nullptr, &startup, &process);
    if (!created) return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

std::wstring ProcessListCommand() { return L"\"" + SystemFolderPath() + L"\\tasklist.exe\""; }

// Another entry while the filter is at work. No allocation here: the heap
// may be what failed. A fault inside the filter itself (its own thread) can
// never finish the report; a fault in another thread (the dump writer among
// them) leaves the first entry time to finish and end the process. Either
// way the process ends: a copy parked for ever keeps the single-instance
// event and every later start of the program would quietly quit.
[[noreturn]] void EndSecondEntry(EXCEPTION_POINTERS* exception, DWORD owner) {
    if (owner != ::GetCurrentThreadId()) ::Sleep(kSecondEntryWaitMs);
    UINT code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 1;
    ::TerminateProcess(::GetCurrentProcess(), code);
    for (;;) ::Sleep(INFINITE);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
    DWORD owner = 0;
    if (!g_owner.compare_exchange_strong(owner, ::GetCurrentThreadId())) EndSecondEntry(exception, owner);
    try {
        std::wstring reporter = CrashReporterPath();
        if (!IsExistingFile(reporter) || !exception) {
            g_owner = 0;
            return EXCEPTION_CONTINUE_SEARCH;
        }
        std::wstring folder = DataFolderPath();
        WriteProcessList(ProcessListCommand(), folder + L"fsps.txt");
        WriteMiniDumpAside(folder + L"crash_dump.dmp", exception);
        ::ShellExecuteW(nullptr, nullptr, reporter.c_str(), L"", nullptr, SW_SHOWNORMAL);
        return EXCEPTION_EXECUTE_HANDLER;
    } catch (...) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
}

LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashFilter(int dumpType) {
    g_dumpType = dumpType;
    return ::SetUnhandledExceptionFilter(&CrashFilter);
}

void RemoveCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER previous) { ::SetUnhandledExceptionFilter(previous); }
