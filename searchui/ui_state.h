#pragma once
// Window handles and the not-found flag that the search window shares with
// its list, its edit and the open actions (all on the window thread).

#include <windows.h>

#include <array>
#include <string>

struct SearchUiState {
    HWND mainWindow = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;
    std::array<HWND, 6> categoryButtons{};
    // Set while the list shows the single not-found row.
    bool notFound = false;
};

SearchUiState& UiState();

// Messages between the search window's parts.
constexpr UINT kMsgListSize = WM_USER + 2;      // wParam width, lParam height
constexpr UINT kMsgListRows = WM_USER + 4;      // wParam row count
constexpr UINT kMsgCloseProgram = WM_USER + 6;  // same as WM_CLOSE, for other programs
constexpr UINT kMsgEditIcon = WM_USER + 8;      // lParam: icon source text
constexpr UINT kMsgHideBox = WM_USER + 10;
constexpr UINT kMsgApplyTopMost = WM_USER + 11;
constexpr UINT kMsgMoveBox = WM_USER + 13;  // wParam: arrow key
constexpr UINT kMsgScanStarted = WM_USER + 14;  // from the worker, to the edit
constexpr UINT kMsgSearchAgain = WM_USER + 15;  // the same text, after what it finds changed

constexpr int kRowHeight = 40;
constexpr int kMaxVisibleRows = 9;

// The search edit's current text (at most `limit` - 1 characters).
std::wstring EditText(size_t limit = 260);
