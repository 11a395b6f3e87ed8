#pragma once
// Runs a modal dialog on the test thread while a helper thread finds it by
// caption and drives it, as a user would, through messages.

#include <windows.h>

#include <functional>
#include <string>

// Waits up to five seconds for a visible dialog with this caption.
HWND WaitForDialog(const wchar_t* caption);

// Starts `drive` on a helper thread with the dialog once it is shown, then
// runs `show` (which shows the dialog modally) on this thread; answers what
// `show` answered. The helper must end the dialog.
INT_PTR DriveModal(const wchar_t* caption, const std::function<INT_PTR()>& show,
                   const std::function<void(HWND dialog)>& drive);

// A click as the user makes it: the button toggles itself and tells the dialog.
void Click(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
std::wstring Text(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);

// A stand-in for the search window: a hidden window with an edit 1010 that
// remembers the messages the options dialog sends it.
class FakeSearchWindow {
public:
    FakeSearchWindow();
    ~FakeSearchWindow();
    HWND hwnd() const { return hwnd_; }
    HWND edit() const { return edit_; }
    int topMostRequests = 0;
    int editChanges = 0;
    int searchesAgain = 0;
    LPARAM lastEditHandle = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND hwnd_ = nullptr;
    HWND edit_ = nullptr;
};
