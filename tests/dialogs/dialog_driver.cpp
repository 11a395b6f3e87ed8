/*
 * Drives real Win32 dialogs from a helper thread for tests. WaitForDialog polls the top-level
 * windows for a visible dialog-class window of this process whose caption matches exactly.
 * DriveModal starts that wait on a helper thread before running the modal loop on the calling
 * thread, so the helper acts while show is blocked, and it joins the helper once show returns.
 * Click, IsChecked, Text and SetText act on one control of a found dialog through messages, and
 * FakeSearchWindow counts selected messages sent to its window.
 */
#include "tests/dialogs/dialog_driver.h"

#include <cwchar>
#include <thread>

namespace {

// Input and output of one EnumWindows pass: the caption sought, and the first match, which stays
// null until one is found.
struct DialogQuery {
    const wchar_t* caption;
    HWND found;
};

// Only this process's dialog: tests running side by side open dialogs with
// the same caption.
BOOL CALLBACK MatchOwnDialog(HWND hwnd, LPARAM param) {
    auto* query = reinterpret_cast<DialogQuery*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    wchar_t className[16] = {};
    wchar_t caption[256] = {};
    ::GetClassNameW(hwnd, className, 16);
    ::GetWindowTextW(hwnd, caption, 256);
    // #32770 is the system's class name for dialog boxes; both the class and the caption must
    // match exactly.
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) && std::wcscmp(className, L"#32770") == 0 &&
        std::wcscmp(caption, query->caption) == 0) {
        query->found = hwnd;
        // Returning FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Answers the first matching window, or null after 600 polls 50 ms apart, about 30 seconds in all.
HWND WaitForDialog(const wchar_t* caption) {
    // A loaded machine can take seconds to show a dialog.
    for (int i = 0; i < 600; ++i) {
        DialogQuery query{caption, nullptr};
        ::EnumWindows(&MatchOwnDialog, reinterpret_cast<LPARAM>(&query));
        if (query.found) return query.found;
        ::Sleep(50);
    }
    return nullptr;
}

INT_PTR DriveModal(const wchar_t* caption, const std::function<INT_PTR()>& show,
                   const std::function<void(HWND dialog)>& drive) {
    std::wstring title = caption;
    // The caption is copied into a wstring the thread owns, so the thread doesn't depend on the
    // caller's buffer; if no dialog appears, drive is skipped.
    std::thread helper([title, drive] {
        HWND dialog = WaitForDialog(title.c_str());
        if (dialog) drive(dialog);
    });
    // show blocks in the modal loop on this thread, and that loop dispatches the messages the
    // helper sends.
    INT_PTR result = show();
    // Joined only after show returns, which needs the helper to have ended the dialog.
    helper.join();
    return result;
}

// Sets the check state itself first, as a real click on the button would, then sends BN_CLICKED so
// the dialog's handler sees the new state.
void Click(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    // The button-type bits of the style decide; push buttons get only the notification.
    LONG_PTR kind = ::GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
    if (kind == BS_AUTOCHECKBOX) {
        bool checked = ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        ::SendMessageW(button, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        ::SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        // The radio ids 1042 and 1043 are handled as one pair: the clicked one is checked and its
        // partner cleared.
        int other = id == 1042 ? 1043 : 1042;
        ::SendDlgItemMessageW(dialog, other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool IsChecked(HWND dialog, int id) {
    return ::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Text longer than 2047 characters is cut off.
std::wstring Text(HWND dialog, int id) {
    wchar_t buf[2048] = {};
    ::GetDlgItemTextW(dialog, id, buf, 2048);
    return buf;
}

void SetText(HWND dialog, int id, const std::wstring& text) { ::SetDlgItemTextW(dialog, id, text.c_str()); }

// Registers the class (a repeated registration fails and the earlier class stays in use), creates
// a top-level window that is never shown, then a child edit with id 1010.
FakeSearchWindow::FakeSearchWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FakeSearchWindow::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuendoFakeSearchWindow";
    ::RegisterClassW(&wc);
    hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"fake search", WS_OVERLAPPEDWINDOW, 100, 100, 400, 100, nullptr,
                              nullptr, wc.hInstance, this);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The edit's change notices reach Proc as WM_COMMAND from id 1010.
    edit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(1010)), wc.hInstance, nullptr);
}

FakeSearchWindow::~FakeSearchWindow() { ::DestroyWindow(hwnd_); }

LRESULT CALLBACK FakeSearchWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // GWLP_USERDATA is set only after CreateWindowExW returns, so messages during creation see
    // null and go only to the default handler.
    auto* self = reinterpret_cast<FakeSearchWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // WM_USER + 11 and WM_USER + 15 are counted separately, and each change notice from edit 1010
    // records the handle it carries.
    if (self && msg == WM_USER + 11) ++self->topMostRequests;
    if (self && msg == WM_USER + 15) ++self->searchesAgain;
    if (self && msg == WM_COMMAND && LOWORD(wp) == 1010 && HIWORD(wp) == EN_CHANGE) {
        ++self->editChanges;
        self->lastEditHandle = lp;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}
