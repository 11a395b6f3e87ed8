/*
 * Loads and saves the 双拼 scheme and the 模糊音 pairs of the "更多设置" dialog. The scheme combo lists
 * kSchemes in order, so a selection index maps back to its setting value. Each fuzzy check box
 * maps to kPairs by its offset from IDC_MORE_FUZZY_FIRST. "fuzzy_pinyin" holds a "|"-separated
 * list of pairs. Every change writes the setting, sends an option record and asks the search
 * window to search again.
 */
#include "searchui/dialogs/input_settings_group.h"

#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/ui_state.h"
#include "shell/settings.h"

namespace {

struct Scheme {
    const wchar_t* key;  // the value of "shuangpin_scheme"
    const wchar_t* text;
};

// The combo items follow this order. The first entry's empty key stands for no scheme and is also
// the selection for any unknown stored value.
constexpr Scheme kSchemes[] = {
    {L"", L"不使用"},          {L"microsoft", L"微软双拼"}, {L"xiaohe", L"小鹤双拼"}, {L"ziranma", L"自然码"},
    {L"sogou", L"搜狗双拼"},   {L"abc", L"智能ABC"},        {L"pyjj", L"拼音加加"},
};

// In the order of their check boxes, from IDC_MORE_FUZZY_FIRST on.
constexpr const wchar_t* kPairs[] = {L"z=zh", L"c=ch",  L"s=sh",  L"n=l",    L"f=h",   L"r=l",
                                     L"an=ang", L"en=eng", L"in=ing", L"ian=iang", L"uan=uang"};
constexpr int kPairCount = sizeof(kPairs) / sizeof(kPairs[0]);

// Compares whole "|"-separated items, never substrings: in "z=zh|an=ang", "an" does not match but
// "an=ang" does. The loop runs up to at == size, so an empty pairs text matches only an empty
// pair.
bool HasPair(const std::wstring& pairs, const std::wstring& pair) {
    size_t at = 0;
    while (at <= pairs.size()) {
        size_t end = pairs.find(L'|', at);
        if (end == std::wstring::npos) end = pairs.size();
        if (pairs.compare(at, end - at, pair) == 0) return true;
        at = end + 1;
    }
    return false;
}

// "z=zh" is reported as "fuzzy_pinyin_z_zh": a form field takes no "=".
std::wstring PairOption(const std::wstring& pair) {
    std::wstring option = L"fuzzy_pinyin_" + pair;
    for (wchar_t& c : option) {
        if (c == L'=') c = L'_';
    }
    return option;
}

}  // namespace

// Rebuilds the value from kPairs rather than editing the old text. The result keeps the dialog's
// order, drops unknown or repeated pairs and has no stray separators. Example: "n=l|z=zh" with
// "c=ch" switched on gives "z=zh|c=ch|n=l".
std::wstring WithFuzzyPair(const std::wstring& pairs, const std::wstring& pair, bool on) {
    std::wstring out;
    for (const wchar_t* p : kPairs) {
        bool keep = p == pair ? on : HasPair(pairs, p);
        if (!keep) continue;
        if (!out.empty()) out += L'|';
        out += p;
    }
    return out;
}

void CInputSettingsGroup::Load(HWND dialog) {
    HWND combo = ::GetDlgItem(dialog, IDC_MORE_SCHEME);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::wstring scheme = ReadSettingString(L"shuangpin_scheme", L"");
    int selected = 0;
    for (int i = 0; i < static_cast<int>(sizeof(kSchemes) / sizeof(kSchemes[0])); ++i) {
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSchemes[i].text));
        // A missing or unknown stored scheme leaves the selection at index 0 (不使用).
        if (scheme == kSchemes[i].key) selected = i;
    }
    ::SendMessageW(combo, CB_SETCURSEL, selected, 0);
    std::wstring pairs = ReadSettingString(L"fuzzy_pinyin", L"");
    for (int i = 0; i < kPairCount; ++i)
        ::CheckDlgButton(dialog, IDC_MORE_FUZZY_FIRST + i, HasPair(pairs, kPairs[i]) ? BST_CHECKED : BST_UNCHECKED);
}

bool CInputSettingsGroup::OnCommand(HWND dialog, WORD id, WORD code) {
    if (id == IDC_MORE_SCHEME) {
        if (code == CBN_SELCHANGE) SaveScheme(dialog);
        return true;
    }
    // Ids outside the check-box range are not this group's. The false result lets the dialog offer
    // them to the next group.
    if (id < IDC_MORE_FUZZY_FIRST || id >= IDC_MORE_FUZZY_FIRST + kPairCount) return false;
    if (code == BN_CLICKED) SavePairs(dialog, id);
    return true;
}

void CInputSettingsGroup::SaveScheme(HWND dialog) {
    LRESULT i = ::SendDlgItemMessageW(dialog, IDC_MORE_SCHEME, CB_GETCURSEL, 0, 0);
    // CB_ERR, or an index past the table, saves nothing.
    if (i < 0 || i >= static_cast<LRESULT>(sizeof(kSchemes) / sizeof(kSchemes[0]))) return;
    std::wstring key = kSchemes[i].key;
    WriteSettingString(L"shuangpin_scheme", key);
    // A scheme is reported with its key in the option name, such as "shuangpin_scheme_xiaohe" with
    // 1. 不使用 is reported as "shuangpin_scheme" with 0.
    CurrentDialogServices().sendRecord(OptionChangedBody(key.empty() ? L"shuangpin_scheme" : L"shuangpin_scheme_" + key,
                                                         key.empty() ? 0 : 1));
    RefreshSearch();
}

void CInputSettingsGroup::SavePairs(HWND dialog, WORD id) {
    // OnCommand has already checked that id is in range, so this index stays inside kPairs.
    const wchar_t* pair = kPairs[id - IDC_MORE_FUZZY_FIRST];
    bool on = ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    // The stored value is read again rather than every check box, so only the clicked pair
    // changes.
    WriteSettingString(L"fuzzy_pinyin", WithFuzzyPair(ReadSettingString(L"fuzzy_pinyin", L""), pair, on));
    CurrentDialogServices().sendRecord(OptionChangedBody(PairOption(pair), on ? 1 : 0));
    RefreshSearch();
}

// The box searches its text again, so the list shows what the new way finds
// (an edit notice would not do: the box skips a text that has not changed).
void CInputSettingsGroup::RefreshSearch() {
    // With no search window given, looks up the window titled "quendo". If neither exists, nothing
    // is posted.
    HWND search = searchWindow_ ? searchWindow_ : ::FindWindowW(nullptr, L"quendo");
    if (search) ::PostMessageW(search, kMsgSearchAgain, 0, 0);
}
