// The catalog pass's wait for changes: short while work is left, else as
// long as the next duty allows.

#include "fileindex/schedule/pass_wait.h"

#include <gtest/gtest.h>

namespace {

// Nothing to do soon: the scan is due in 2 × 24 × 3600 = 172800 s, the hot folders in 600000 ms,
// and no work is left.
PassDuties Idle() {
    PassDuties d;
    d.scanDueInSeconds = 2 * 24 * 3600;
    d.hotFoldersDueInMs = 600000;
    return d;
}

}  // namespace

TEST(PassWait, SleepsUntilTheNextDutyAndKeepsThePaceWhileWorkIsLeft) {
    struct Case {
        const char* what;
        PassDuties duties;
        DWORD longest;
        DWORD wait;
    };
    PassDuties busy = Idle();
    busy.workLeft = true;
    PassDuties scanSoon = Idle();
    scanSoon.scanDueInSeconds = 42;
    PassDuties scanOverdue = Idle();
    scanOverdue.scanDueInSeconds = -3000;
    PassDuties hotSoon = Idle();
    hotSoon.hotFoldersDueInMs = 1234;
    PassDuties hotNow = Idle();
    hotNow.hotFoldersDueInMs = 1;
    PassDuties rearm = Idle();
    rearm.rearmDueInMs = 20000;
    PassDuties rearmNow = Idle();
    rearmNow.rearmDueInMs = 0;
    PassDuties distant = Idle();
    distant.scanDueInSeconds = int64_t{1} << 40;
    distant.hotFoldersDueInMs = int64_t{1} << 40;
    // Each case gives the duties, the caller's longest wait and the expected wait in ms. For
    // example, a scan due in 42 s waits 42000. Work left, or a duty due now or overdue, waits 500
    // instead of 0. Duties 2^40 away are capped at INFINITE - 1.
    const Case cases[] = {
        {"idle: the hot folders come first", Idle(), INFINITE, 600000},
        {"idle: the caller's duty comes first", Idle(), 60000, 60000},
        {"idle: the caller has work now", Idle(), 0, 0},
        {"work left keeps the walker's pace", busy, INFINITE, 500},
        {"work left, the caller's duty sooner", busy, 200, 200},
        {"a scan due soon", scanSoon, INFINITE, 42000},
        {"an overdue scan is not waited for in a spin", scanOverdue, INFINITE, 500},
        {"the hot folders due soon", hotSoon, 60000, 1234},
        {"the hot folders due now", hotNow, INFINITE, 500},
        {"a failed watch to arm again", rearm, INFINITE, 20000},
        {"a failed watch due now", rearmNow, 60000, 500},
        {"duties far away never make an endless wait", distant, INFINITE, INFINITE - 1},
    };
    // Each failure is reported with its case's text, so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(c.wait, PassWaitFor(c.duties, c.longest)) << c.what;
}
