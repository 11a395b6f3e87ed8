#pragma once
// Which monitor the box belongs on: the work areas of the monitors and the
// place of the box moved from one monitor to another.

#include <windows.h>

// The work area of the monitor that holds most of `r`, or of the nearest.
RECT WorkAreaOf(const RECT& r);
// The work area of the monitor that holds `pt`, or of the nearest.
RECT WorkAreaAt(POINT pt);
// True when `r` touches no monitor at all (a monitor was unplugged).
bool OffEveryMonitor(const RECT& r);
// The top-left corner for a box at `box`, which lies on the monitor with
// work area `from`, at the same place relative to the work area `to`, and
// kept inside it as far as the box fits.
POINT BoxPlaceOn(const RECT& box, const RECT& from, const RECT& to);
