#pragma once
// One running copy per user session.

#include "infra/win/handle.h"

constexpr wchar_t kInstanceEventName[] = L"pelhaw_instance_flag";
constexpr wchar_t kMainWindowTitle[] = L"quendo";

// True when this process is the first. Otherwise brings the first copy's
// window forward. The event stays open in the returned owner for the life of
// the process.
bool ClaimSingleInstance(win::unique_handle& event);
// True while a copy holds the event; does not claim it.
bool IsAnotherInstanceRunning();
