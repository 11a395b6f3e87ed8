// wintool.exe: drives the dialogs of the programs under test from a script.
//   wintool wait  <caption> [timeout ms]        a top-level dialog appears
//   wintool click <caption> <id> [timeout ms]   presses one of its buttons
//   wintool close <caption> [timeout ms]        closes it like the close box
//   wintool text  <caption> <id> [timeout ms]   prints a control's text (UTF-8)
//   wintool gone  <caption> [timeout ms]        the dialog has disappeared
//   wintool ini   <file> <key> <value>          writes a setting of "participation"
// Copied under another name it is a stand-in program: it writes its command
// line into "<its own path>.started" and ends, so a test sees it was run.

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

HWND FindDialog(const wchar_t* caption, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    for (;;) {
        HWND hwnd = ::FindWindowW(L"#32770", caption);
        if (hwnd && ::IsWindowVisible(hwnd)) return hwnd;
        if (::GetTickCount() - start > timeoutMs) return nullptr;
        ::Sleep(100);
    }
}

bool WaitGone(const wchar_t* caption, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    while (::FindWindowW(L"#32770", caption)) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(100);
    }
    return true;
}

void PrintUtf8(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    out += "\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}

int StandIn() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring marker = std::wstring(self) + L".started";
    HANDLE f = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 2;
    std::wstring line = ::GetCommandLineW();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(f, bytes.data(), static_cast<DWORD>(n > 0 ? n - 1 : 0), &written, nullptr);
    ::CloseHandle(f);
    return 0;
}

bool IsStandIn() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* name = wcsrchr(self, L'\\');
    return _wcsicmp(name ? name + 1 : self, L"wintool.exe") != 0;
}

DWORD Timeout(int argc, wchar_t** argv, int index) {
    return argc > index ? static_cast<DWORD>(_wtoi(argv[index])) : 10000;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (IsStandIn()) return StandIn();
    if (argc < 3) return 2;
    std::wstring verb = argv[1];
    const wchar_t* caption = argv[2];
    if (verb == L"ini") {
        if (argc < 5) return 2;
        return ::WritePrivateProfileStringW(L"participation", argv[3], argv[4], argv[2]) ? 0 : 1;
    }
    if (verb == L"gone") return WaitGone(caption, Timeout(argc, argv, 3)) ? 0 : 1;
    bool takesId = verb == L"click" || verb == L"text";
    HWND dlg = FindDialog(caption, Timeout(argc, argv, takesId ? 4 : 3));
    if (!dlg) return 1;
    if (verb == L"wait") return 0;
    if (verb == L"close") return ::PostMessageW(dlg, WM_CLOSE, 0, 0) ? 0 : 1;
    if (!takesId || argc < 4) return 2;
    int id = _wtoi(argv[3]);
    HWND control = ::GetDlgItem(dlg, id);
    if (verb == L"click") {
        return ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control)) ? 0 : 1;
    }
    if (!control) return 1;
    wchar_t text[2048] = {};
    ::GetWindowTextW(control, text, 2048);
    PrintUtf8(text);
    return 0;
}
