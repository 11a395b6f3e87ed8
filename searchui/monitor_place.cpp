/*
 * Looks up monitor work areas, using the nearest monitor and the system work area when no monitor
 * answers, and moves a box to the same offset in another work area, clamped inside it.
 */
#include "searchui/monitor_place.h"

#include <algorithm>

namespace {

RECT WorkArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Pulls a span back inside [from, to]: at 900, length 200, to 1000 gives 800; when the span is
// longer than the room, `from` wins.
LONG Inside(LONG at, LONG length, LONG from, LONG to) { return std::max(from, std::min(at, to - length)); }

}  // namespace

RECT WorkAreaOf(const RECT& r) { return WorkArea(::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST)); }

RECT WorkAreaAt(POINT pt) { return WorkArea(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST)); }

bool OffEveryMonitor(const RECT& r) { return ::MonitorFromRect(&r, MONITOR_DEFAULTTONULL) == nullptr; }

POINT BoxPlaceOn(const RECT& box, const RECT& from, const RECT& to) {
    const LONG width = box.right - box.left;
    const LONG height = box.bottom - box.top;
    const LONG left = to.left + (box.left - from.left);
    const LONG top = to.top + (box.top - from.top);
    return POINT{Inside(left, width, to.left, to.right), Inside(top, height, to.top, to.bottom)};
}
