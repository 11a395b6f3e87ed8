/*
 * Starts an installer through the shell, first with the default verb and the "no_args" parameter,
 * then with "runas" when access is refused. The system version and the shell call are passed in,
 * so StartInstallerWith can run without a real shell.
 */
#include "update/installer_start.h"

#include <shellapi.h>

namespace {

constexpr INT_PTR kAccessDenied = 5;

INT_PTR RunShell(const wchar_t* verb, const std::wstring& file, const wchar_t* parameters) {
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, verb, file.c_str(), parameters, nullptr, SW_SHOWNORMAL));
}

DWORD SystemMajorVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&info);
#pragma GCC diagnostic pop
    return info.dwMajorVersion;
}

}  // namespace

bool StartInstallerWith(const std::wstring& path, DWORD majorVersion, const ShellRunner& run) {
    if (path.empty()) return false;
    INT_PTR result = run(nullptr, path, L"no_args");
    if (majorVersion >= 6 && result == kAccessDenied) result = run(L"runas", path, nullptr);
    // ShellExecuteW returns a value above 32 on success, so 32 or below, including the second
    // refusal, means not started.
    return result > 32;
}

bool StartInstaller(const std::wstring& path) { return StartInstallerWith(path, SystemMajorVersion(), &RunShell); }
