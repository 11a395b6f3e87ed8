/*
 * Computes the pop-up's screen rectangle; the caller moves and shows the window.
 */
#include "searchui/popup_geometry.h"

#include <algorithm>

#include "searchui/ui_state.h"

RECT PopupRect(const RECT& box, int rows, int rowHeight, int inset, const RECT& work) {
    const int lines = std::clamp(rows, 0, kMaxVisibleRows);
    const int width = box.right - box.left - inset;
    int height = lines * rowHeight;
    const LONG below = work.bottom - box.bottom;
    const LONG above = box.top - work.top;
    bool under = true;
    if (height > below) {
        // Above only when all rows fit there; otherwise the roomier side, with ties going below.
        under = height <= above ? false : below >= above;
        const LONG room = under ? below : above;
        // Say 360 high, 200 below, 300 above: it goes above, cut to 7 rows of 40, which is 280.
        if (height > room && rowHeight > 0) height = std::max(1L, room / rowHeight) * rowHeight;
    }
    RECT r{};
    r.left = std::max(work.left, std::min(box.left + inset, work.right - width));
    r.top = under ? box.bottom : box.top - height;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}
