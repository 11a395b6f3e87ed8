// From typing to results: the edit's change notice, the searches and the list refill.

#include <windows.h>
#include <commctrl.h>

#include "catalog/software_search.h"
#include "fileindex/index_search.h"
#include "infra/diag_log.h"
#include "searchui/ime_composition.h"
#include "searchui/list_refill.h"
#include "searchui/main_dlg.h"
#include "searchui/open_records.h"
#include "searchui/result_store.h"
#include "searchui/row_text.h"
#include "searchui/ui_state.h"
#include "shell/settings.h"

namespace {

constexpr int kTopCount = 9;
constexpr size_t kTextLimit = 1024;

std::vector<ResultEntry> SoftwareRows(const std::wstring& text) {
    std::vector<SoftwareHit> hits;
    if (text.empty() && ReadSettingInt(L"ShowHistory", 0) == 1) TopSoftware(kTopCount, hits);
    else if (!text.empty()) {
        DiagLog(L"begin CMainDlg::SearchSoftware");
        SearchSoftware(text, hits);
        DiagLog(L"end CMainDlg::SearchSoftware");
    }
    // Each hit's name and target are moved into an entry; empty text without ShowHistory gives no
    // rows.
    std::vector<ResultEntry> rows;
    for (SoftwareHit& hit : hits) rows.push_back(ResultEntry{std::move(hit.name), std::move(hit.target)});
    return rows;
}

std::vector<ResultEntry> FileRows(const std::wstring& text, const std::wstring& category) {
    std::vector<std::wstring> paths;
    if (text.empty()) {
        // With empty text and ShowHistory at 1, up to kTopCount recent files are listed, except
        // for the video and none categories.
        if (ReadSettingInt(L"ShowHistory", 0) == 1 && category != L"video" && category != L"none")
            TopFiles(kTopCount, category, paths);
    } else {
        DiagLog(L"begin CMainDlg::SearchCategory");
        SearchCategory(text, category, paths);
        DiagLog(L"end CMainDlg::SearchCategory");
    }
    std::vector<ResultEntry> rows;
    for (std::wstring& path : paths) rows.push_back(ResultEntry{FileNameOf(path), std::move(path)});
    return rows;
}

}  // namespace

// While an input method composes, its letters join the committed text.
std::wstring CMainDlg::SearchText() const { return ComposingSearchText(EditText(kTextLimit), edit_.composition()); }

void CMainDlg::OnTextChanged() {
    std::wstring text = SearchText();
    // lastText_ is checked and updated only here, so OnEditings called from a category press
    // searches again even when the text is unchanged.
    if (text == lastText_) return;
    lastText_ = std::move(text);
    OnEditings();
}

void CMainDlg::OnEditings() {
    const std::wstring text = SearchText();
    const std::wstring category = ReadSettingString(L"SearchType", L"none");
    DiagLog(L"begin OnEditings " + text + L" " + category);
    const std::vector<ResultEntry> rows = category == L"software" ? SoftwareRows(text) : FileRows(text, category);
    // Nothing found for a typed text: the list shows the text as its one row.
    const bool notFound = rows.empty() && !text.empty();
    RefillList(popup_.list().hwnd(), rows, notFound ? &text : nullptr, notFound != UiState().notFound);
    showSWlist(text, 0);
}

void CMainDlg::showSWlist(const std::wstring& text, int row) {
    SearchUiState& ui = UiState();
    // An empty store after a typed text means nothing was found: a record is sent and notFound is
    // set, which the next OnEditings compares against.
    if (ResultStore::Instance().size() == 0 && !text.empty()) {
        SendRecord(ResultNotFoundRecord(ReadSettingString(L"SearchType", L"none"), EditText(260)));
        ui.notFound = true;
    } else {
        ui.notFound = false;
    }
    // The pop-up is placed only while the box is shown.
    if (hidden_ == 0) PlacePopup(row);
    if (ui.edit) ::SetFocus(ui.edit);
    DiagLog(L"end OnEditings ");
}
