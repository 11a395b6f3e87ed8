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
// The filter runs at most once even when two threads crash together.
std::atomic<bool> g_entered{false};

constexpr size_t kCommandBuffer = 8192;

// The dump writer gets this long; a stuck one must not keep the report from
// starting.
constexpr auto kDumpWait = std::chrono::seconds(30);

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
// that thread (the filter parks it), not the report that follows.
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

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
    try {
        std::wstring reporter = CrashReporterPath();
        if (!IsExistingFile(reporter) || !exception) return EXCEPTION_CONTINUE_SEARCH;
        // A second crashing thread waits for the first one to end the process.
        if (g_entered.exchange(true)) ::Sleep(INFINITE);

        std::wstring folder = DataFolderPath();
        WriteProcessList(L"tasklist.exe", folder + L"fsps.txt");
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
