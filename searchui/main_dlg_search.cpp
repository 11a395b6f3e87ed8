// From typing to results: the text poll, the searches and the list refill.

#include <windows.h>
#include <commctrl.h>

#include "catalog/software_search.h"
#include "fileindex/index_search.h"
#include "infra/diag_log.h"
#include "searchui/main_dlg.h"
#include "searchui/open_records.h"
#include "searchui/result_store.h"
#include "searchui/row_text.h"
#include "searchui/ui_state.h"
#include "shell/settings.h"

namespace {

constexpr int kTopCount = 9;
constexpr size_t kPollLimit = 1024;

}  // namespace

void CMainDlg::PollText() {
    std::wstring text = EditText(kPollLimit);
    if (text == lastText_) return;
    lastText_ = std::move(text);
    OnEditings();
}

void CMainDlg::InsertRow(int row, const std::wstring& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iImage = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(popup_.list().hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CMainDlg::FillSoftware(const std::wstring& text) {
    std::vector<SoftwareHit> hits;
    if (text.empty() && ReadSettingInt(L"ShowHistory", 0) == 1) TopSoftware(kTopCount, hits);
    else if (!text.empty()) {
        DiagLog(L"begin CMainDlg::SearchSoftware");
        SearchSoftware(text, hits);
        DiagLog(L"end CMainDlg::SearchSoftware");
    }
    ResultStore& store = ResultStore::Instance();
    for (size_t i = 0; i < hits.size(); ++i) {
        const int row = static_cast<int>(i);
        InsertRow(row, hits[i].name);
        store.Add(row, hits[i].name, hits[i].target);
    }
}

void CMainDlg::FillFiles(const std::wstring& text, const std::wstring& category) {
    std::vector<std::wstring> paths;
    if (text.empty()) {
        if (ReadSettingInt(L"ShowHistory", 0) == 1 && category != L"video" && category != L"none")
            TopFiles(kTopCount, category, paths);
    } else {
        DiagLog(L"begin CMainDlg::SearchCategory");
        SearchCategory(text, category, paths);
        DiagLog(L"end CMainDlg::SearchCategory");
    }
    ResultStore& store = ResultStore::Instance();
    for (size_t i = 0; i < paths.size(); ++i) {
        const int row = static_cast<int>(i);
        const std::wstring name = FileNameOf(paths[i]);
        InsertRow(row, name);
        store.Add(row, name, paths[i]);
    }
}

void CMainDlg::OnEditings() {
    const std::wstring text = EditText(kPollLimit);
    const std::wstring category = ReadSettingString(L"SearchType", L"none");
    DiagLog(L"begin OnEditings " + text + L" " + category);
    ResultStore::Instance().Clear();
    HWND list = popup_.list().hwnd();
    // One repaint for the whole refill instead of one per row.
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (category == L"software") FillSoftware(text);
    else FillFiles(text, category);
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, FALSE);
    showSWlist(text, 0);
}

void CMainDlg::showSWlist(const std::wstring& text, int row) {
    SearchUiState& ui = UiState();
    if (popup_.list().RowCount() == 0 && !text.empty()) {
        SendRecord(ResultNotFoundRecord(ReadSettingString(L"SearchType", L"none"), EditText(260)));
        ui.notFound = true;
        InsertRow(0, text);
    } else {
        ui.notFound = false;
    }
    if (hidden_ == 0) PlacePopup(row);
    if (ui.edit) ::SetFocus(ui.edit);
    DiagLog(L"end OnEditings ");
}
