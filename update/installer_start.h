#pragma once
// Starting a downloaded installer, elevated when the system asks for it.

#include <windows.h>

#include <functional>
#include <string>

// ShellExecuteW's answer for (verb, file, parameters); a seam for tests.
using ShellRunner = std::function<INT_PTR(const wchar_t* verb, const std::wstring& file, const wchar_t* parameters)>;

// On Windows Vista or later (majorVersion >= 6) the default verb with
// "no_args", and on access denied (5) the verb "runas" without parameters;
// before Vista the default verb with "no_args" only. True when started.
bool StartInstallerWith(const std::wstring& path, DWORD majorVersion, const ShellRunner& run);
// The installer at path, on this system.
bool StartInstaller(const std::wstring& path);
