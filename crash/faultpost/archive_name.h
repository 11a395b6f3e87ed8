#pragma once
// The name of a crash archive: prefix, the reporter's fixed version, the UTC
// time to the millisecond and the player trace name.

#include <windows.h>

#include <string>

extern const wchar_t kArchiveVersion[];

// prefix + "_1.0.0.5_YYYYMMDD_HHMMSSmmm_<trace>.zip". Path separators and
// other characters a file name cannot hold are replaced in the trace name, so
// the archive always lies where the prefix says.
std::wstring ArchiveNameAt(const std::wstring& prefix, const SYSTEMTIME& utc, const std::wstring& traceName);

// "currentfile" of section "PlayerTrace" in velmaren.ini of the given folder,
// "fs" when absent.
std::wstring PlayerTraceName(const std::wstring& programFolder);

// With the current UTC time and the trace name beside this program.
std::wstring ArchiveName(const std::wstring& prefix);
