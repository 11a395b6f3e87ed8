#pragma once
// Background download of the four rule files, queued once at start-up.

#include <windows.h>

DWORD WINAPI RuleDownloadWork(void* context);
// Queues RuleDownloadWork on the system thread pool; false when it could not.
bool QueueRuleDownload();
