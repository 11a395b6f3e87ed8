#pragma once
// How long a catalog pass may wait for a batch of changes. The wait is where
// the worker sleeps: while work is left it keeps the walker's pace, else it
// lasts until the next duty that comes with time alone, so that an idle
// program does not wake for nothing.

#include <windows.h>

#include <cstdint>

// What the pass knows when it is about to wait.
struct PassDuties {
    // A folder to list, paths to classify, or rows, removals, flags or
    // raises waiting for a database.
    bool workLeft = false;
    int64_t scanDueInSeconds = 0;  // a full scan (or a rescan after lost changes)
    int64_t hotFoldersDueInMs = 0;
    DWORD rearmDueInMs = INFINITE;  // a watch to arm again; INFINITE: none
};

// The walker's pace, and the shortest sleep of an idle pass: duties that
// come with time are not kept to the millisecond.
constexpr DWORD kBusyPassWaitMs = 500;

// The wait in milliseconds, at most `longestWaitMs` (the caller's own next
// duty; INFINITE allowed). Never INFINITE unless `longestWaitMs` is.
DWORD PassWaitFor(const PassDuties& duties, DWORD longestWaitMs);
