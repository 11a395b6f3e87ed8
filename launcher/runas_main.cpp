// runas.exe: opens what the search box asks it to open, so that the program
// itself never waits on a slow shell handler. See launch_request.h for the
// command line. Exit code 0 when the shell took the request, 1 when it
// refused, 2 for a malformed command line.
//
// When the environment names a file in QUENDO_LAUNCH_TRACE, the command line
// is appended to it instead of being carried out: end-to-end tests check
// what the program asked for without starting other programs.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "launcher/launch_request.h"

namespace {

bool TraceInstead(const wchar_t* commandLine) {
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableW(L"QUENDO_LAUNCH_TRACE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    std::wstring line = std::wstring(commandLine) + L"\n";
    int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), size, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    ::CloseHandle(file);
    return true;
}

bool ShellOpen(const std::wstring& file, const std::wstring& parameters) {
    HINSTANCE result = ::ShellExecuteW(nullptr, nullptr, file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                                       nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

int Launch(const LaunchRequest& request) {
    switch (request.kind) {
    case LaunchRequest::Kind::OpenItem: return ShellOpen(request.target, L"") ? 0 : 1;
    case LaunchRequest::Kind::Browse:
        // No browser known for "http": the shell's own handling of the
        // address is the best remaining choice.
        if (request.target.empty()) return ShellOpen(request.address, L"") ? 0 : 1;
        return ShellOpen(request.target, L"\"" + request.address + L"\"") ? 0 : 1;
    default: return 2;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    try {
        const wchar_t* line = commandLine ? commandLine : L"";
        LaunchRequest request = ParseLaunchRequest(line);
        if (request.kind == LaunchRequest::Kind::Invalid) return 2;
        if (TraceInstead(line)) return 0;
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        int rc = Launch(request);
        ::CoUninitialize();
        return rc;
    } catch (...) {
        return 2;
    }
}
