// winctl.exe: a console helper for test scripts that drive our windows from
// outside. Windows are found by their exact title (top-level windows of any
// process in the Wine session).
//
//   winctl find <title> [timeout-ms]       exit 0 once the window exists
//   winctl gone <title> [timeout-ms]       exit 0 once no such window exists
//   winctl close <title>                   post WM_CLOSE
//   winctl post <title> <msg> [wp] [lp]    post a message
//   winctl send <title> <msg> [wp] [lp]    send a message, print its answer
//   winctl rect <title>                    print "left top right bottom"
//   winctl move <title> <x> <y>            move it (size and z-order kept)
//   winctl monitors                        print each monitor as "left top
//                                          right bottom" of its area, then
//                                          of its work area, one a line
//   winctl visible <title>                 print 1 or 0
//   winctl focus <title>                   bring it to the foreground
//   winctl settext <title> <control-id> <text>  set a child control's text
//   winctl sendchild <title> <control-id> <msg> [wp] [lp]
//                                          send a message to a child control,
//                                          print its answer
//   winctl childrect <title> <control-id>  print a child's rectangle in its
//                                          parent's client coordinates
//   winctl ownedrect <title> <class>       print the rectangle of the visible
//                                          window of that class the titled
//                                          window owns (an untitled pop-up)
//   winctl paint <title> <class> [times]   repaint that owned window with its
//                                          children, waiting for the paint,
//                                          and print the milliseconds of
//                                          each repaint, one a line
//   winctl trayicons                       print the handles of the icons in
//                                          Wine's stand-alone tray, one a line
//   winctl trayclick <icon-handle>         left-click that tray icon (its
//                                          owner receives the callback)
//   winctl run <program> <parameters>      start the program with exactly
//                                          that parameter text (as the shell
//                                          passes it), wait, exit with its code
//   winctl shortcut <csidl> <name> <target>  create the shortcut <name> to
//                                          <target> in that special folder
//                                          and print its path
//
// Numbers may be decimal or 0x-prefixed hexadecimal. Exit codes: 0 done,
// 1 window not found (or still there for "gone"), 2 bad command line,
// 3 program could not be started.

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr DWORD kPollMs = 50;

bool ParseNumber(const wchar_t* text, long long& value) {
    if (!text || !*text) return false;
    wchar_t* end = nullptr;
    value = std::wcstoll(text, &end, 0);
    return end && *end == L'\0';
}

HWND FindByTitle(const wchar_t* title) { return ::FindWindowW(nullptr, title); }

struct OwnedSearch {
    HWND owner;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindOwned(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<OwnedSearch*>(lp);
    wchar_t name[64] = {};
    if (::GetWindow(hwnd, GW_OWNER) != search->owner || !::IsWindowVisible(hwnd)) return TRUE;
    if (!::GetClassNameW(hwnd, name, static_cast<int>(std::size(name))) || std::wcscmp(name, search->className) != 0)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

// Without a tray manager on the display Wine shows its own small tray window;
// each notification icon is a child window of it (the class name differs
// between the X11 driver's tray and explorer's).
bool IsTrayIconClass(const wchar_t* name) {
    return std::wcscmp(name, L"__winex11_tray_icon") == 0 || std::wcscmp(name, L"__wine_tray_icon") == 0;
}

BOOL CALLBACK PrintTrayIcon(HWND hwnd, LPARAM) {
    wchar_t name[64] = {};
    if (::GetClassNameW(hwnd, name, static_cast<int>(std::size(name))) && IsTrayIconClass(name) &&
        ::IsWindowVisible(hwnd))
        std::wprintf(L"0x%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
    return TRUE;
}

BOOL CALLBACK PrintTrayIconsOf(HWND top, LPARAM) {
    ::EnumChildWindows(top, PrintTrayIcon, 0);
    return TRUE;
}

int ClickTrayIcon(const wchar_t* handle) {
    long long value = 0;
    if (!ParseNumber(handle, value)) return 2;
    HWND icon = reinterpret_cast<HWND>(static_cast<intptr_t>(value));
    wchar_t name[64] = {};
    if (!::IsWindow(icon) || !::GetClassNameW(icon, name, static_cast<int>(std::size(name))) || !IsTrayIconClass(name))
        return 1;
    const LPARAM centre = MAKELPARAM(8, 8);
    return ::PostMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, centre) && ::PostMessageW(icon, WM_LBUTTONUP, 0, centre)
               ? 0
               : 1;
}

bool WaitFor(const wchar_t* title, DWORD timeoutMs, bool wantPresent) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if ((FindByTitle(title) != nullptr) == wantPresent) return true;
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(kPollMs);
    }
}

// The update of another thread's window is sent to it and waited for, so
// the time taken is that of its paint.
int RepaintTimes(HWND window, long long times) {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    for (long long i = 0; i < times; ++i) {
        LARGE_INTEGER start{}, end{};
        ::QueryPerformanceCounter(&start);
        if (!::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN)) return 1;
        ::QueryPerformanceCounter(&end);
        std::wprintf(L"%.2f\n", static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                                    static_cast<double>(frequency.QuadPart));
    }
    return 0;
}

int Usage() {
    std::fwprintf(stderr,
                  L"usage: winctl find|gone <title> [timeout-ms]\n"
                  L"       winctl close|rect|visible|focus <title>\n"
                  L"       winctl post|send <title> <msg> [wparam] [lparam]\n"
                  L"       winctl settext <title> <control-id> <text>\n"
                  L"       winctl childrect <title> <control-id>\n"
                  L"       winctl ownedrect <title> <class>\n"
                  L"       winctl paint <title> <class> [times]\n"
                  L"       winctl move <title> <x> <y>\n"
                  L"       winctl monitors | trayicons | trayclick <icon-handle>\n"
                  L"       winctl run <program> <parameters>\n"
                  L"       winctl shortcut <csidl> <name> <target>\n");
    return 2;
}

bool ReadMessageArgs(int argc, wchar_t** argv, UINT& msg, WPARAM& wp, LPARAM& lp) {
    long long m = 0, w = 0, l = 0;
    if (argc < 4 || !ParseNumber(argv[3], m)) return false;
    if (argc > 4 && !ParseNumber(argv[4], w)) return false;
    if (argc > 5 && !ParseNumber(argv[5], l)) return false;
    msg = static_cast<UINT>(m);
    wp = static_cast<WPARAM>(w);
    lp = static_cast<LPARAM>(l);
    return true;
}

// Command-line quoting of the caller (a Unix shell through Wine) would
// otherwise escape the quotes of the parameter text.
int RunProgram(const wchar_t* program, const wchar_t* parameters) {
    std::wstring line = L"\"" + std::wstring(program) + L"\" " + parameters;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 3;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::wprintf(L"%lu\n", code);
    return 0;
}

int CreateShortcut(const wchar_t* csidl, const wchar_t* name, const wchar_t* target) {
    long long folderId = 0;
    wchar_t folder[MAX_PATH] = {};
    if (!ParseNumber(csidl, folderId) || !::SHGetSpecialFolderPathW(nullptr, folder, static_cast<int>(folderId), TRUE))
        return Usage();
    std::wstring path = std::wstring(folder) + L"\\" + name;
    ::CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))) &&
              SUCCEEDED(link->SetPath(target)) &&
              SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(file->Save(path.c_str(), TRUE));
    if (file) file->Release();
    if (link) link->Release();
    ::CoUninitialize();
    if (!ok) return 3;
    std::wprintf(L"%ls\n", path.c_str());
    return 0;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& m = info.rcMonitor;
    const RECT& w = info.rcWork;
    std::wprintf(L"%ld %ld %ld %ld %ld %ld %ld %ld\n", m.left, m.top, m.right, m.bottom, w.left, w.top, w.right,
                 w.bottom);
    return TRUE;
}

int Run(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    if (command == L"trayicons") {
        ::EnumWindows(PrintTrayIconsOf, 0);
        return 0;
    }
    if (command == L"monitors") return ::EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0) ? 0 : 1;
    if (argc < 3) return Usage();
    if (command == L"run") return RunProgram(argv[2], argc > 3 ? argv[3] : L"");
    if (command == L"shortcut") return argc < 5 ? Usage() : CreateShortcut(argv[2], argv[3], argv[4]);
    if (command == L"trayclick") return ClickTrayIcon(argv[2]);
    const wchar_t* title = argv[2];

    if (command == L"find" || command == L"gone") {
        long long timeout = 0;
        if (argc > 3 && (!ParseNumber(argv[3], timeout) || timeout < 0)) return Usage();
        return WaitFor(title, static_cast<DWORD>(timeout), command == L"find") ? 0 : 1;
    }

    HWND hwnd = FindByTitle(title);
    if (command == L"post" || command == L"send") {
        UINT msg = 0;
        WPARAM wp = 0;
        LPARAM lp = 0;
        if (!ReadMessageArgs(argc, argv, msg, wp, lp)) return Usage();
        if (!hwnd) return 1;
        if (command == L"post") return ::PostMessageW(hwnd, msg, wp, lp) ? 0 : 1;
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 10000, &answer)) return 1;
        std::wprintf(L"%lld\n", static_cast<long long>(answer));
        return 0;
    }
    if (command == L"move") {
        long long x = 0, y = 0;
        if (argc < 5 || !ParseNumber(argv[3], x) || !ParseNumber(argv[4], y)) return Usage();
        return hwnd && ::SetWindowPos(hwnd, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
    }
    if (command == L"settext") {
        long long id = 0;
        if (argc < 5 || !ParseNumber(argv[3], id)) return Usage();
        HWND child = hwnd ? ::GetDlgItem(hwnd, static_cast<int>(id)) : nullptr;
        if (!child) return 1;
        DWORD_PTR answer = 0;
        return ::SendMessageTimeoutW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]), SMTO_ABORTIFHUNG, 10000,
                                     &answer) ? 0 : 1;
    }
    if (command == L"sendchild") {
        long long id = 0;
        UINT msg = 0;
        WPARAM wp = 0;
        LPARAM lp = 0;
        if (argc < 5 || !ParseNumber(argv[3], id) || !ReadMessageArgs(argc - 1, argv + 1, msg, wp, lp)) return Usage();
        HWND child = hwnd ? ::GetDlgItem(hwnd, static_cast<int>(id)) : nullptr;
        DWORD_PTR answer = 0;
        if (!child || !::SendMessageTimeoutW(child, msg, wp, lp, SMTO_ABORTIFHUNG, 10000, &answer)) return 1;
        std::wprintf(L"%lld\n", static_cast<long long>(answer));
        return 0;
    }
    if (command == L"childrect") {
        long long id = 0;
        if (argc < 4 || !ParseNumber(argv[3], id)) return Usage();
        HWND child = hwnd ? ::GetDlgItem(hwnd, static_cast<int>(id)) : nullptr;
        RECT rc{};
        if (!child || !::GetWindowRect(child, &rc)) return 1;
        ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rc), 2);
        std::wprintf(L"%ld %ld %ld %ld\n", rc.left, rc.top, rc.right, rc.bottom);
        return 0;
    }
    if (command == L"paint") {
        long long times = 1;
        if (argc < 4 || (argc > 4 && (!ParseNumber(argv[4], times) || times < 1))) return Usage();
        OwnedSearch search{hwnd, argv[3], nullptr};
        if (hwnd) ::EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
        if (!search.found) return 1;
        return RepaintTimes(search.found, times);
    }
    if (command == L"ownedrect") {
        if (argc < 4) return Usage();
        OwnedSearch search{hwnd, argv[3], nullptr};
        if (hwnd) ::EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
        RECT rc{};
        if (!search.found || !::GetWindowRect(search.found, &rc)) return 1;
        std::wprintf(L"%ld %ld %ld %ld\n", rc.left, rc.top, rc.right, rc.bottom);
        return 0;
    }
    if (command != L"close" && command != L"rect" && command != L"visible" && command != L"focus") return Usage();
    if (!hwnd) return 1;
    if (command == L"close") return ::PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
    if (command == L"visible") {
        std::wprintf(L"%d\n", ::IsWindowVisible(hwnd) ? 1 : 0);
        return 0;
    }
    if (command == L"focus") return ::SetForegroundWindow(hwnd) ? 0 : 1;
    RECT rc{};
    if (!::GetWindowRect(hwnd, &rc)) return 1;
    std::wprintf(L"%ld %ld %ld %ld\n", rc.left, rc.top, rc.right, rc.bottom);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        int rc = Run(argc, argv);
        std::fflush(stdout);
        return rc;
    } catch (...) {
        return 2;
    }
}
