// What a keystroke costs the result list after the search: the refill of
// the rows, the placing of the pop-up and the paint of the visible rows,
// on the real pop-up and list over files that exist. Run by hand:
//   refill_bench.exe [keystrokes]
// Each phase is timed with the high-resolution counter; the figures are the
// median, the 95th percentile and the maximum over all keystrokes.

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "catalog/sysinfo/folders.h"
#include "searchui/list_refill.h"
#include "searchui/monitor_place.h"
#include "searchui/popup_geometry.h"
#include "searchui/result_popup.h"
#include "searchui/result_store.h"
#include "searchui/row_text.h"
#include "searchui/ui_state.h"
#include "shell/dpi.h"
#include "shell/skin_icons.h"
#include "tools/bench/remove_tree.h"

namespace {

// Each Ms() returns the time since construction or the previous Ms() and restarts the count.
// Successive calls therefore time consecutive phases.
class Timer {
public:
    Timer() {
        ::QueryPerformanceFrequency(&frequency_);
        ::QueryPerformanceCounter(&start_);
    }
    double Ms() {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        // Counter ticks converted to milliseconds: 30,000 ticks at a 10 MHz frequency give 3 ms.
        double ms = static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / static_cast<double>(frequency_.QuadPart);
        start_ = now;
        return ms;
    }

private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

// Sorts a copy. For even counts the lower middle is taken: with 200 values the median is index 99
// and p95 is index 199·95/100 = 189.
void Print(const char* label, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::printf("  %-34s median %6.2f ms   p95 %6.2f ms   max %6.2f ms\n", label, ms[(ms.size() - 1) / 2],
                ms[(ms.size() - 1) * 95 / 100], ms.back());
}

// Empty files of the kinds the categories hold, in a folder of their own.
std::vector<std::wstring> MakeFiles(const std::wstring& folder, size_t count) {
    // Words repeat every 8 files while extensions change every 3, so pairs vary. File 3 is
    // "数据_3.docx".
    const wchar_t* const words[] = {L"report", L"报告", L"data", L"数据", L"music", L"音乐", L"photo", L"照片"};
    const wchar_t* const extensions[] = {L".doc", L".docx", L".txt", L".pdf", L".xls", L".jpg", L".mp3", L".exe"};
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> paths;
    for (size_t i = 0; i < count; ++i) {
        std::wstring path = folder + L"\\" + words[i % std::size(words)] + L"_" + std::to_wstring(i) +
                            extensions[(i / 3) % std::size(extensions)];
        // CREATE_ALWAYS makes or empties the file, and the handle closes at once. The path is kept
        // even if creation failed.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        paths.push_back(path);
    }
    return paths;
}

// Answers of successive keystrokes: each keeps some rows of the one before
// and brings new ones, up to 80 rows; now and then an answer is empty.
std::vector<std::vector<std::wstring>> Answers(const std::vector<std::wstring>& files, size_t keystrokes) {
    std::mt19937 random(11);
    std::vector<std::vector<std::wstring>> answers;
    std::vector<std::wstring> last;
    for (size_t k = 0; k < keystrokes; ++k) {
        std::vector<std::wstring> answer;
        // By keystroke mod 8: kinds 0–2 bring 80 new rows, 3–5 keep the first 60, 80 or 100 rows
        // of the previous answer (capped at its size) and fill to 80, and 6 aims at 5 rows. Kind 7
        // is empty and forgets the previous answer. Kept rows are never dropped, so the row target
        // only adds rows: kind 3 after an 80-row answer keeps 60 and draws 20.
        size_t kind = k % 8;
        if (kind == 7) {
            answers.push_back(answer);
            last.clear();
            continue;
        }
        size_t kept = kind < 3 ? 0 : std::min(last.size(), size_t{20} * kind);
        answer.assign(last.begin(), last.begin() + static_cast<ptrdiff_t>(kept));
        size_t rows = kind == 6 ? 5 : 80;
        while (answer.size() < rows) answer.push_back(files[random() % files.size()]);
        answers.push_back(answer);
        last = answer;
    }
    return answers;
}

// Drains queued messages between keystrokes so they do not build up into the next timing.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void InsertRow(HWND list, int row, const std::wstring& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    // The image index equals the row index.
    item.iImage = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

struct Phases {
    // The std::map prints phases in alphabetical order of their names.
    std::map<std::string, std::vector<double>> ms;
    std::vector<int> kept;  // rows left as they were, per keystroke
    void Add(const std::string& phase, double value) { ms[phase].push_back(value); }
};

// The keystroke as the window handled it before, for comparison: every row
// deleted and inserted again, the state of every row cleared to select the
// first, the list moved, its scroll bar set and the rows' icons taken from
// the shell at each paint.
struct Before {
    // The result store is cleared and filled in step with the list. Redraw stays off during the
    // inserts and is turned on before the not-found row with the typed text is inserted.
    static void Refill(HWND list, const std::vector<std::wstring>& paths, const std::wstring& typed, Phases& phases) {
        Timer t;
        ResultStore& store = ResultStore::Instance();
        store.Clear();
        ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::wstring name = FileNameOf(paths[i]);
            InsertRow(list, static_cast<int>(i), name);
            store.Add(static_cast<int>(i), name, paths[i]);
        }
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, FALSE);
        UiState().notFound = paths.empty();
        if (paths.empty()) InsertRow(list, 0, typed);
        phases.Add("refill", t.Ms());
    }
    static void Place(CResultPopup& popup, const RECT& box, Phases& phases) {
        Timer t;
        HWND list = popup.list().hwnd();
        const int rows = ListView_GetItemCount(list);
        // The rect comes from the row count, the row height, a margin of 4 scaled to the list's
        // DPI and the work area of the box; the pop-up moves only when the rect differs.
        const RECT r = PopupRect(box, rows, popup.list().RowHeight(), ScaleTo(4, popup.list().dpi()), WorkAreaOf(box));
        RECT now{};
        ::GetWindowRect(popup.hwnd(), &now);
        if (!::EqualRect(&now, &r))
            ::SetWindowPos(popup.hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        if (rows > 0) {
            // Item -1 applies the change to every row, clearing selection and focus everywhere
            // before row 0 takes both.
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list, 0, FALSE);
        }
        ::MoveWindow(list, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
        ::ShowWindow(list, SW_SHOW);
        // Fields in order: size, all masks, range 0 to rows-1, a page of 9, position 0 and track
        // position 0.
        SCROLLINFO info{sizeof info, SIF_ALL, 0, rows > 0 ? rows - 1 : 0, 9, 0, 0};
        ::SetScrollInfo(list, SB_VERT, &info, TRUE);
        ::ShowWindow(popup.hwnd(), rows > 0 ? SW_SHOWNOACTIVATE : SW_HIDE);
        phases.Add("place the pop-up", t.Ms());
    }
    // What the icons of the painted rows cost on top of the paint.
    static void Icons(const std::vector<std::wstring>& paths, Phases& phases) {
        Timer t;
        // Only as many rows as the paint can show.
        for (size_t i = 0; i < paths.size() && i < kMaxVisibleRows; ++i) {
            HICON icon = AssociatedIcon(paths[i]);
            IconToBitmap(icon);
            if (icon) ::DestroyIcon(icon);
        }
        phases.Add("icons from the shell", t.Ms());
    }
};

struct Now {
    static void Refill(HWND list, const std::vector<std::wstring>& paths, const std::wstring& typed, Phases& phases) {
        Timer t;
        // When there are results, no typed text is passed. The last argument is true only when the
        // not-found state differs from the previous keystroke's.
        std::vector<ResultEntry> entries;
        for (const std::wstring& path : paths) entries.push_back(ResultEntry{FileNameOf(path), path});
        const bool notFound = paths.empty();
        RefillCounts counts = RefillList(list, entries, notFound ? &typed : nullptr, notFound != UiState().notFound);
        // Updated after RefillList so the comparison above saw the previous keystroke's state.
        UiState().notFound = notFound;
        phases.Add("refill", t.Ms());
        phases.kept.push_back(counts.kept);
    }
    static void Place(CResultPopup& popup, const RECT& box, Phases& phases) {
        Timer t;
        popup.Place(box, 0);
        phases.Add("place the pop-up", t.Ms());
    }
};

// Per keystroke it times the refill, the placing and a synchronous paint of the invalid region,
// plus the shell icons for Before. The keystroke total runs from the first Timer to just before
// Pump, so message handling is not counted.
template <typename Way>
void Run(const char* title, CResultPopup& popup, const std::vector<std::vector<std::wstring>>& answers) {
    HWND list = popup.list().hwnd();
    // A box 648 by 60 pixels at (100, 100).
    const RECT box{100, 100, 748, 160};
    Phases phases;
    std::vector<double> total;
    for (size_t k = 0; k < answers.size(); ++k) {
        Timer whole;
        // The typed text changes every keystroke, so an empty answer shows a new not-found row
        // each time.
        Way::Refill(list, answers[k], L"typed" + std::to_wstring(k), phases);
        Way::Place(popup, box, phases);
        Timer t;
        ::UpdateWindow(list);
        phases.Add("paint", t.Ms());
        if constexpr (std::is_same_v<Way, Before>) Before::Icons(answers[k], phases);
        total.push_back(whole.Ms());
        Pump();
    }
    std::printf("%s, %zu keystrokes:\n", title, answers.size());
    for (auto& [phase, ms] : phases.ms) Print(phase.c_str(), ms);
    Print("keystroke in all", total);
    if (!phases.kept.empty()) {
        long kept = 0;
        for (int k : phases.kept) kept += k;
        std::printf("  rows left as they were: %.1f a keystroke on average\n", static_cast<double>(kept) / phases.kept.size());
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // _wtoi gives 0 for non-numeric input, which makes zero keystrokes; Print then prints nothing.
    size_t keystrokes = argc > 1 ? static_cast<size_t>(_wtoi(argv[1])) : 200;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ runs for the whole program because the icon conversion uses it; it is shut down last.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);

    // The process id keeps concurrent runs in separate folders.
    std::wstring folder = TempFolderPath() + L"quendo-refill-" + std::to_wstring(::GetCurrentProcessId());
    std::vector<std::wstring> files = MakeFiles(folder, 2000);
    std::vector<std::vector<std::wstring>> answers = Answers(files, keystrokes);
    {
        CResultPopup popup;
        if (!popup.Create(nullptr)) {
            std::printf("no pop-up\n");
            return 1;
        }
        // The shared UI state points at this pop-up's list before either run.
        UiState().list = popup.list().hwnd();
        // Before runs first, so Now starts from the list and state Before left behind. The cache
        // count printed afterwards follows Now's run.
        Run<Before>("before: every row deleted and inserted, icons from the shell at each paint", popup, answers);
        Run<Now>("now: rows refilled where they changed, icons from the cache", popup, answers);
        std::printf("icons in the cache: %zu\n", popup.list().icons().size());
        popup.DestroyWindow();
    }
    // Shared state and the store are reset before the files are removed.
    UiState() = SearchUiState{};
    ResultStore::Instance().Clear();
    RemoveTree(folder);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
