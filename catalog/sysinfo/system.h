#pragma once
// Shortcut resolution, token privileges and the process-owner test.

#include <windows.h>

#include <string>

// Needs COM on the calling thread. Always true; outputs stay unchanged when
// the link cannot be read. appId, when given, gets the link's own
// application user model id (empty when it has none).
bool ResolveShortcut(const std::wstring& shortcut, std::wstring& target, std::wstring& description,
                     std::wstring* appId = nullptr);

bool EnableDebugPrivilege();
bool SetPrivilege(const wchar_t* name, bool enable);
// True for processes run by SYSTEM, NETWORK SERVICE or LOCAL SERVICE, and for
// any process whose owner cannot be read.
bool IsServiceAccountProcess(DWORD processId);
