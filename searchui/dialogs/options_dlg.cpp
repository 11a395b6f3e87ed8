/*
 * Runs the options dialog, where each click writes its setting at once. kCheckBoxes ties each
 * check box to its setting key and to the value assumed for a missing key. LoadControls sets the
 * boxes and the two engine radio buttons from the settings. The click handlers write the setting,
 * apply its effect and send an option-changed record. "更多设置" opens over this dialog with the same
 * search window.
 */
#include "searchui/dialogs/options_dlg.h"

#include "searchui/dialogs/dialog_colors.h"
#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/more_settings_dlg.h"
#include "shell/client_info.h"
#include "shell/default_settings.h"
#include "shell/settings.h"

namespace {

struct CheckBoxSetting {
    int id;
    const wchar_t* key;
    int absent;  // the value of a key not in the file
};

constexpr CheckBoxSetting kCheckBoxes[] = {
    {IDC_OPT_TOPMOST, L"AlwayOnTop", 0},
    {IDC_OPT_AUTORUN, L"AutoRun", 0},
    {IDC_OPT_AUTOHIDE, L"HideMainDlgAfterRunPrg", 0},
    {IDC_OPT_HIDDENFILES, L"SearchHideFile", 0},
    {IDC_OPT_HISTORY, L"ShowHistory", 0},
    {IDC_OPT_PINYIN, L"pinyin_search", 1},
    {IDC_OPT_FUZZY, L"fuzzy_search", 1},
};

// Returns null for an id not in kCheckBoxes. OnCommand relies on this to tell check boxes from the
// other buttons.
const CheckBoxSetting* CheckBoxOf(int id) {
    for (const auto& c : kCheckBoxes) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

}  // namespace

bool COptionsDlg::OnInitDialog() {
    CenterOnParent(hwnd_);
    LoadControls();
    return true;
}

void COptionsDlg::LoadControls() {
    for (const auto& c : kCheckBoxes)
        ::CheckDlgButton(hwnd_, c.id, ReadSettingInt(c.key, c.absent) == 1 ? BST_CHECKED : BST_UNCHECKED);
    // An engine other than "baidu" or "google", or none at all, leaves both radio buttons clear.
    std::wstring engine = ReadSettingString(L"DefaultSearchEngine", L"");
    ::CheckDlgButton(hwnd_, IDC_OPT_BAIDU, engine == L"baidu" ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(hwnd_, IDC_OPT_GOOGLE, engine == L"google" ? BST_CHECKED : BST_UNCHECKED);
}

bool COptionsDlg::OnCommand(WORD id, WORD code, HWND control) {
    // Only clicks are handled here. Every other notification returns false without reaching the
    // base dialog.
    if (code != BN_CLICKED) return false;
    if (CheckBoxOf(id)) {
        OnCheckBox(id);
    } else if (id == IDC_OPT_BAIDU || id == IDC_OPT_GOOGLE) {
        OnEngine(id);
    } else if (id == IDC_OPT_DEFAULTS) {
        OnDefaults();
    } else if (id == IDC_OPT_MORE) {
        ShowMoreSettingsDialog(hwnd_, searchWindow_);
    } else if (id == IDC_OPT_CLOSE) {
        ::EndDialog(hwnd_, IDC_OPT_CLOSE);
    } else {
        return win::CDialogBase::OnCommand(id, code, control);
    }
    return true;
}

void COptionsDlg::OnCheckBox(int id) {
    // OnCommand calls this only for ids that CheckBoxOf found, so the dereference always has a
    // row.
    const CheckBoxSetting& box = *CheckBoxOf(id);
    const wchar_t* key = box.key;
    UINT state = ::IsDlgButtonChecked(hwnd_, id);
    // An indeterminate state writes nothing. The record below still reports the stored value.
    if (state == BST_CHECKED || state == BST_UNCHECKED) WriteSettingInt(key, state == BST_CHECKED ? 1 : 0);
    DialogServices& services = CurrentDialogServices();
    // With no search window given, falls back to the window titled "quendo". The top-most and
    // history cases do nothing when neither exists.
    HWND search = searchWindow_ ? searchWindow_ : ::FindWindowW(nullptr, L"quendo");
    switch (id) {
    case IDC_OPT_TOPMOST:
        if (search) ::SendMessageW(search, kApplyTopMost, 0, 0);
        break;
    case IDC_OPT_AUTORUN: services.applyAutoStart(); break;
    case IDC_OPT_HIDDENFILES: ClientInfo::Instance().showHiddenFiles = state == BST_CHECKED ? 1 : 0; break;
    case IDC_OPT_HISTORY:
        if (search) {
            HWND edit = ::GetDlgItem(search, kSearchEditId);
            ::PostMessageW(search, WM_COMMAND, MAKEWPARAM(kSearchEditId, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
        }
        break;
    default: break;
    }
    // The record reads the setting back rather than using state, so it reports what is actually
    // stored.
    services.sendRecord(OptionChangedBody(key, ReadSettingInt(key, box.absent)));
}

void COptionsDlg::OnEngine(int id) {
    bool baidu = id == IDC_OPT_BAIDU;
    // Only a checked button writes the engine. The record is sent with 1 either way.
    if (::IsDlgButtonChecked(hwnd_, id) == BST_CHECKED) WriteSettingString(L"DefaultSearchEngine", baidu ? L"baidu" : L"google");
    CurrentDialogServices().sendRecord(
        OptionChangedBody(baidu ? L"DefaultSearchEngineBaidu" : L"DefaultSearchEngineGoogle", 1));
}

void COptionsDlg::OnDefaults() {
    ResetSettingsToDefaults();
    // After the reset, only the controls are reloaded and one record is sent. The search window
    // and auto start are not told here.
    LoadControls();
    CurrentDialogServices().sendRecord(OptionChangedBody(L"DefaultSetting", 1));
}

bool COptionsDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, INT_PTR& result) {
    if (msg != WM_CTLCOLORSTATIC) return false;
    result = PaintStaticTransparent(reinterpret_cast<HDC>(wp), ::GetSysColorBrush(COLOR_BTNFACE));
    return true;
}
