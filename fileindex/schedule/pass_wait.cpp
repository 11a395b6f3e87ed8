// The length of a catalog pass's wait for changes, from what the pass knows.

#include "fileindex/schedule/pass_wait.h"

#include <algorithm>

namespace {

DWORD AtLeastBusyWait(int64_t ms) {
    // A duty due at or below the busy wait, including one already overdue with a negative time,
    // still sleeps the full busy wait.
    if (ms <= kBusyPassWaitMs) return kBusyPassWaitMs;
    // INFINITE - 1 keeps a far-off duty from becoming an endless wait.
    return ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
}

}  // namespace

DWORD PassWaitFor(const PassDuties& duties, DWORD longestWaitMs) {
    if (duties.workLeft) return std::min(longestWaitMs, kBusyPassWaitMs);
    // Clamping to INT32_MAX seconds before multiplying keeps the millisecond value from
    // overflowing.
    const int64_t scanMs = duties.scanDueInSeconds > INT32_MAX ? int64_t{INT32_MAX} * 1000
                                                               : duties.scanDueInSeconds * 1000;
    DWORD wait = std::min(longestWaitMs, AtLeastBusyWait(scanMs));
    wait = std::min(wait, AtLeastBusyWait(duties.hotFoldersDueInMs));
    if (duties.rearmDueInMs != INFINITE) wait = std::min(wait, AtLeastBusyWait(duties.rearmDueInMs));
    return wait;
}
