#include "online/rule_download.h"

DWORD WINAPI RuleDownloadWork(void*) { return 0; }

bool QueueRuleDownload() { return ::QueueUserWorkItem(&RuleDownloadWork, nullptr, WT_EXECUTEDEFAULT) != FALSE; }
