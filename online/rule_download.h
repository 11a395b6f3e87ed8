#pragma once
// Background download of the four rule files, queued once at start-up.

#include <windows.h>

#include <string>

// The four downloads in order, stopping at the first failure; when all four
// were written, the message (0, 0) goes to channel 0 of the message pump.
DWORD WINAPI RuleDownloadWork(void* context);
// Queues RuleDownloadWork on the system thread pool; false when it could not.
bool QueueRuleDownload();

// GET of the web server's base address + path, stored whole as name in the
// data folder: 0 when the file was written, -1 otherwise (nothing touched
// when the answer was empty or failed).
[[nodiscard]] int DownloadRuleFile(const wchar_t* path, const wchar_t* name);
