/*
 * Holds the one shared state object and reads the edit's text through its handle.
 */
#include "searchui/ui_state.h"

#include <string>
#include <vector>

SearchUiState& UiState() {
    static SearchUiState state;
    return state;
}

std::wstring EditText(size_t limit) {
    HWND edit = UiState().edit;
    // Without an edit, or with a limit of 0, nothing is read.
    if (!edit || limit == 0) return std::wstring();
    std::vector<wchar_t> buffer(limit, L'\0');
    int n = ::GetWindowTextW(edit, buffer.data(), static_cast<int>(limit));
    return std::wstring(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0);
}
