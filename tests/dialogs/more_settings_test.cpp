// The "更多设置" dialog: opened from the options dialog, its Chinese-input
// group saves and reports each change at once, and its controls keep apart.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "infra/win/window.h"
#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/input_settings_group.h"
#include "searchui/dialogs/more_settings_dlg.h"
#include "searchui/dialogs/options_dlg.h"
#include "shell/settings.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/scratch.h"

namespace {

// Each test gets a scratch data folder and a fake search window to own the dialog. records_
// collects every record body the dialog sends, in order, so tests can compare the exact sequence.
class MoreSettings : public ::testing::Test {
protected:
    void SetUp() override {
        win::CAppModule::Instance().Init(::GetModuleHandleW(nullptr));
        DialogServices s;
        // Each sendRecord body is appended to records_. The other two services are replaced by
        // stubs that return 0 or do nothing.
        s.sendRecord = [this](const std::string& body) { records_.push_back(body); };
        s.postForm = [](const std::wstring&, const std::wstring&) { return 0; };
        s.applyAutoStart = [] {};
        SetDialogServicesForTesting(s);
    }
    // The sendRecord lambda captured this, so the services are cleared before the fixture is
    // destroyed and the next test cannot reach a dead records_.
    void TearDown() override { SetDialogServicesForTesting({}); }

    // Shows the dialog modally, owned by the fake search window, hands its handle to drive and
    // returns the DoModal result. drive must end the dialog, or the call does not return.
    INT_PTR Run(const std::function<void(HWND)>& drive) {
        INT_PTR r = DriveModal(
            L"更多设置",
            [this] {
                CMoreSettingsDlg dlg(search_.hwnd());
                return dlg.DoModal(search_.hwnd(), IDD_MORE_SETTINGS);
            },
            drive);
        // Messages still queued after the dialog closed are dispatched here so they cannot reach
        // the next dialog.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        return r;
    }

    // CB_SETCURSEL sent by code raises no CBN_SELCHANGE, so the notification is sent by hand, as a
    // user's pick would produce it.
    static void Choose(HWND dlg, int item) {
        ::SendDlgItemMessageW(dlg, IDC_MORE_SCHEME, CB_SETCURSEL, item, 0);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_MORE_SCHEME, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_MORE_SCHEME)));
    }
    // Returns the selected item's label, or an empty string when CB_GETCURSEL gives CB_ERR (-1)
    // because nothing is selected.
    static std::wstring Chosen(HWND dlg) {
        HWND combo = ::GetDlgItem(dlg, IDC_MORE_SCHEME);
        LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        wchar_t text[64] = {};
        if (i >= 0) ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        return text;
    }

    ScratchDataFolder data_;
    FakeSearchWindow search_;
    std::vector<std::string> records_;
};

// The click is posted, not sent, because its handler runs the nested modal loop. A sent message
// would block drive until the nested dialog closed, and WaitForDialog could never find it.
TEST_F(MoreSettings, OptionsButtonOpensItAndBothClose) {
    bool opened = false;
    INT_PTR r = DriveModal(
        L" ",
        [this] {
            COptionsDlg dlg(search_.hwnd());
            return dlg.DoModal(search_.hwnd(), IDD_OPTIONS);
        },
        [&](HWND options) {
            ::PostMessageW(options, WM_COMMAND, MAKEWPARAM(IDC_OPT_MORE, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(options, IDC_OPT_MORE)));
            HWND more = WaitForDialog(L"更多设置");
            opened = more != nullptr;
            if (more) {
                EXPECT_EQ(options, ::GetWindow(more, GW_OWNER));
                ::SendMessageW(more, WM_COMMAND, MAKEWPARAM(IDC_MORE_CLOSE, BN_CLICKED), 0);
            }
            ::PostMessageW(options, WM_CLOSE, 0, 0);
        });
    EXPECT_TRUE(opened);
    // The default dialog handling turns WM_CLOSE into an IDCANCEL command, which is the result
    // expected here.
    EXPECT_EQ(IDCANCEL, r);
}

TEST_F(MoreSettings, SchemeDropDownShowsSavesAndReports) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* shown;
    };
    // Each stored value maps to one label. The empty value and an unknown one such as dvorak both
    // show the first item, and the list keeps seven entries in every case.
    const Case shown[] = {{L"", L"不使用"},          {L"microsoft", L"微软双拼"}, {L"xiaohe", L"小鹤双拼"},
                          {L"ziranma", L"自然码"},   {L"sogou", L"搜狗双拼"},    {L"abc", L"智能ABC"},
                          {L"pyjj", L"拼音加加"},    {L"dvorak", L"不使用"}};
    for (const Case& c : shown) {
        WriteSettingString(L"shuangpin_scheme", c.stored);
        Run([&](HWND dlg) {
            EXPECT_EQ(c.shown, Chosen(dlg)) << c.stored;
            EXPECT_EQ(7, ::SendDlgItemMessageW(dlg, IDC_MORE_SCHEME, CB_GETCOUNT, 0, 0));
            ::SendMessageW(dlg, WM_CLOSE, 0, 0);
        });
    }
    WriteSettingString(L"shuangpin_scheme", L"");
    records_.clear();
    // Taken before the run so that the three choices below can be counted as exactly three extra
    // searches.
    int changes = search_.searchesAgain;
    Run([&](HWND dlg) {
        Choose(dlg, 2);
        // The "?" default tells a missing key from a stored empty string. Choosing item 0 must
        // write an empty value, not delete the key.
        EXPECT_EQ(L"xiaohe", ReadSettingString(L"shuangpin_scheme", L"?"));
        Choose(dlg, 1);
        EXPECT_EQ(L"microsoft", ReadSettingString(L"shuangpin_scheme", L"?"));
        Choose(dlg, 0);
        EXPECT_EQ(L"", ReadSettingString(L"shuangpin_scheme", L"?"));
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_MORE_CLOSE, BN_CLICKED), 0);
    });
    // A chosen scheme is reported as its value appended to the option name with Open. Going back
    // to item 0 reports the bare option name with Close.
    EXPECT_EQ((std::vector<std::string>{"Type=OptionChanged&Option=shuangpin_scheme_xiaohe&Action=Open",
                                        "Type=OptionChanged&Option=shuangpin_scheme_microsoft&Action=Open",
                                        "Type=OptionChanged&Option=shuangpin_scheme&Action=Close"}),
              records_);
    // The box searches its text again with the new way.
    EXPECT_EQ(changes + 3, search_.searchesAgain);
}

// Stored pairs check their boxes (z=zh is box 0, n=l box 3), and the unknown bogus is ignored.
// Each click rewrites the whole string in box order, so z=zh moves ahead of n=l on the first save.
TEST_F(MoreSettings, PairBoxesShowSaveInTheirOrderAndReport) {
    WriteSettingString(L"fuzzy_pinyin", L"n=l|z=zh|bogus");
    records_.clear();
    Run([&](HWND dlg) {
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(i == 0 || i == 3, IsChecked(dlg, IDC_MORE_FUZZY_FIRST + i)) << i;
        Click(dlg, IDC_MORE_FUZZY_FIRST + 6);  // an=ang
        EXPECT_EQ(L"z=zh|n=l|an=ang", ReadSettingString(L"fuzzy_pinyin", L"?"));
        Click(dlg, IDC_MORE_FUZZY_FIRST);  // z=zh off
        EXPECT_EQ(L"n=l|an=ang", ReadSettingString(L"fuzzy_pinyin", L"?"));
        Click(dlg, IDC_MORE_FUZZY_FIRST + 1);  // c=ch
        EXPECT_EQ(L"c=ch|n=l|an=ang", ReadSettingString(L"fuzzy_pinyin", L"?"));
        ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    });
    // Each record names the pair with = turned into _, and says Open or Close for whether the box
    // is now checked.
    EXPECT_EQ((std::vector<std::string>{"Type=OptionChanged&Option=fuzzy_pinyin_an_ang&Action=Open",
                                        "Type=OptionChanged&Option=fuzzy_pinyin_z_zh&Action=Close",
                                        "Type=OptionChanged&Option=fuzzy_pinyin_c_ch&Action=Open"}),
              records_);
}

TEST(FuzzyPairSetting, KeepsTheDialogsOrderAndDropsUnknownPairs) {
    struct Case {
        const wchar_t* before;
        const wchar_t* pair;
        bool on;
        const wchar_t* after;
    };
    // Duplicates are not added twice, and the result is rebuilt in the dialog's order. Empty and
    // unknown segments are dropped even when the pair switched off is itself unknown. Near misses
    // such as z=zhx, or the reversed zh=z, count as unknown.
    const Case cases[] = {{L"", L"z=zh", true, L"z=zh"},
                          {L"z=zh", L"z=zh", true, L"z=zh"},
                          {L"uan=uang|z=zh", L"n=l", true, L"z=zh|n=l|uan=uang"},
                          {L"z=zh|n=l", L"z=zh", false, L"n=l"},
                          {L"z=zh|x=y||n=l", L"f=h", false, L"z=zh|n=l"},
                          {L"z=zhx|zh=z", L"in=ing", true, L"in=ing"}};
    for (const Case& c : cases) EXPECT_EQ(c.after, WithFuzzyPair(c.before, c.pair, c.on)) << c.before << " " << c.pair;
}

// Stores each child's ID and its rectangle in its own parent's client coordinates. The two-point
// MapWindowPoints call converts both corners of the RECT at once, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CollectRects(HWND hwnd, LPARAM lp) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    // A drop-down list's window is its closed height.
    reinterpret_cast<std::vector<std::pair<int, RECT>>*>(lp)->push_back({::GetDlgCtrlID(hwnd), r});
    return TRUE;
}

TEST_F(MoreSettings, ControlsStayInsideAndApart) {
    std::vector<std::pair<int, RECT>> all;
    RECT client{};
    Run([&](HWND dlg) {
        ::GetClientRect(dlg, &client);
        ::EnumChildWindows(dlg, CollectRects, reinterpret_cast<LPARAM>(&all));
        ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    });
    // At least fifteen controls must be found, so that an empty or half-built dialog cannot pass
    // the checks below.
    ASSERT_GE(all.size(), 15u);
    for (size_t i = 0; i < all.size(); ++i) {
        const RECT& a = all[i].second;
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right && a.bottom <= client.bottom)
            << all[i].first << " leaves the dialog";
        // j starts after i, so each pair of controls is compared once.
        for (size_t j = i + 1; j < all.size(); ++j) {
            RECT both{};
            EXPECT_FALSE(::IntersectRect(&both, &a, &all[j].second)) << all[i].first << " and " << all[j].first;
        }
    }
}

}  // namespace
