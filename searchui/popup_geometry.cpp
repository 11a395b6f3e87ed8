#include "searchui/popup_geometry.h"

#include <algorithm>

#include "searchui/ui_state.h"

RECT PopupRect(const RECT& box, int rows) {
    const int lines = std::clamp(rows, 0, kMaxVisibleRows);
    RECT r{};
    r.left = box.left + 4;
    r.top = box.bottom;
    r.right = r.left + (box.right - box.left - 4);
    r.bottom = r.top + lines * kRowHeight;
    return r;
}
