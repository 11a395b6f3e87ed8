/*
 * Marks the first copy in a session with a named event. Claiming creates the event, while the
 * check only opens it.
 */
#include "shell/single_instance.h"

bool ClaimSingleInstance(win::unique_handle& event) {
    event.reset(::CreateEventW(nullptr, TRUE, TRUE, kInstanceEventName));
    DWORD error = ::GetLastError();
    // GetLastError is read straight after the creation, because later calls may overwrite it.
    if (event && error != ERROR_ALREADY_EXISTS) return true;
    // A failed creation counts as a running copy too.
    if (HWND other = ::FindWindowW(nullptr, kMainWindowTitle)) {
        ::ShowWindow(other, SW_SHOW);
        ::SetForegroundWindow(other);
    }
    event.reset();
    return false;
}

bool IsAnotherInstanceRunning() {
    win::unique_handle event(::OpenEventW(SYNCHRONIZE, FALSE, kInstanceEventName));
    return event.valid();
}
