#pragma once
// Usage records and the process-wide reporter.

#include <string>

constexpr char kClientVersion[] = "1.2.0.27";

// printf-style on narrow text; the record head is put in front.
void SendFormattedReport(const char* format, ...);
// Sets up the process-wide reporter with the client version and the PID text.
void StartReporter(const std::string& pidText);
