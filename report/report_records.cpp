#include "report/report_records.h"

// Records are dropped until the reporter engine exists.

void SendFormattedReport(const char*, ...) {}

void StartReporter(const std::string&) {}
