#include "crash/crash_filter.h"

#include <windows.h>

namespace {
LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;
}

void InstallCrashFilter() { g_previous = ::SetUnhandledExceptionFilter(nullptr); }

void RemoveCrashFilter() { ::SetUnhandledExceptionFilter(g_previous); }
