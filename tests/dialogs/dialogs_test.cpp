/*
 * Tests the options, feedback and about dialogs by running each one modally and driving it from a
 * helper thread through dialog_driver. The SmallDialogs fixture installs DialogServices whose
 * callbacks record usage records, posted forms and autostart requests. It also points the web
 * server setting at a local address and owns a FakeSearchWindow that serves as the options
 * dialog's owner, so messages to it can be counted. The tests check what the dialogs show from
 * stored settings, what each click writes and reports, how the options controls are laid out, how
 * feedback is encoded and posted, and that a post to a server that never answers neither freezes
 * the dialog nor runs forever.
 */
#include "infra/win/socket_handle.h"

#include <windows.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "infra/win/window.h"
#include "searchui/dialogs/about_dlg.h"
#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/feedback_dlg.h"
#include "searchui/dialogs/feedback_post.h"
#include "searchui/dialogs/hyperlink.h"
#include "searchui/dialogs/options_dlg.h"
#include "searchui/dialogs/small_dialogs.h"
#include "shell/client_info.h"
#include "shell/settings.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/scratch.h"

namespace {

// Drains messages still queued for this thread after the modal loop ends, so messages posted to
// the fake search window reach Proc before its counters are read.
void PumpPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

class SmallDialogs : public ::testing::Test {
protected:
    // Installs recording services before each test; postForm takes a lock because the form is
    // posted from a thread of its own.
    void SetUp() override {
        win::CAppModule::Instance().Init(::GetModuleHandleW(nullptr));
        DialogServices s;
        s.sendRecord = [this](const std::string& body) { records_.push_back(body); };
        s.postForm = [this](const std::wstring& url, const std::wstring& body) {
            std::lock_guard<std::mutex> hold(postsLock_);
            posts_.push_back(url + L" " + body);
            // Answers 0 for every post.
            return 0;
        };
        s.applyAutoStart = [this] { ++autoStarts_; };
        SetDialogServicesForTesting(s);
        // The expected URLs in the tests are built from this loopback base.
        WriteSettingString(L"webserver", L"http://127.0.0.1:8");
    }
    // Resets to empty services, so no lambda that captures this fixture stays installed after the
    // fixture is gone.
    void TearDown() override { SetDialogServicesForTesting({}); }

    INT_PTR RunOptions(const std::function<void(HWND)>& drive) {
        // The options dialog's caption is a single space, which is what DriveModal looks for.
        INT_PTR r = DriveModal(
            L" ", [this] { return COptionsDlgRunner(); }, drive);
        PumpPending();
        return r;
    }
    INT_PTR COptionsDlgRunner() {
        COptionsDlg dlg(search_.hwnd());
        return dlg.DoModal(search_.hwnd(), IDD_OPTIONS);
    }

    // The form is posted from a thread of its own: waits up to ten seconds
    // for `count` posts and answers what arrived.
    std::vector<std::wstring> Posts(size_t count) {
        // 100 tries, 100 ms apart.
        for (int i = 0; i < 100; ++i) {
            {
                std::lock_guard<std::mutex> hold(postsLock_);
                if (posts_.size() >= count) return posts_;
            }
            ::Sleep(100);
        }
        std::lock_guard<std::mutex> hold(postsLock_);
        return posts_;
    }

    // Declared first, so the scratch folder is set up before the other members and destroyed after
    // them.
    ScratchDataFolder data_;
    FakeSearchWindow search_;
    std::vector<std::string> records_;
    std::mutex postsLock_;
    std::vector<std::wstring> posts_;
    int autoStarts_ = 0;
};

TEST_F(SmallDialogs, OptionsShowTheStoredSettings) {
    struct Case {
        int stored;
        const wchar_t* engine;
        bool checked;
        bool baidu;
        bool google;
    };
    // A stored 1 checks every box, while 0 and 2 both leave them unchecked, so only 1 counts as
    // on; an engine other than the two known ones checks neither radio button.
    const Case cases[] = {{1, L"baidu", true, true, false},
                          {0, L"google", false, false, true},
                          {2, L"bing", false, false, false}};
    const int boxes[] = {IDC_OPT_TOPMOST,     IDC_OPT_AUTORUN, IDC_OPT_AUTOHIDE,
                         IDC_OPT_HIDDENFILES, IDC_OPT_HISTORY, IDC_OPT_PINYIN};
    const wchar_t* keys[] = {L"AlwayOnTop",     L"AutoRun",     L"HideMainDlgAfterRunPrg",
                             L"SearchHideFile", L"ShowHistory", L"pinyin_search"};
    for (const auto& c : cases) {
        // Every key gets the same value, so one expectation covers all six boxes.
        for (const wchar_t* key : keys) WriteSettingInt(key, c.stored);
        WriteSettingString(L"DefaultSearchEngine", c.engine);
        RunOptions([&](HWND dlg) {
            for (int id : boxes) EXPECT_EQ(c.checked, IsChecked(dlg, id)) << id << " stored " << c.stored;
            EXPECT_EQ(c.baidu, IsChecked(dlg, IDC_OPT_BAIDU)) << c.engine;
            EXPECT_EQ(c.google, IsChecked(dlg, IDC_OPT_GOOGLE)) << c.engine;
            ::SendMessageW(dlg, WM_CLOSE, 0, 0);
        });
    }
}

TEST_F(SmallDialogs, EachCheckBoxSavesAtOnceAndIsReported) {
    struct Case {
        int id;
        const wchar_t* key;
    };
    const Case cases[] = {{IDC_OPT_TOPMOST, L"AlwayOnTop"},
                          {IDC_OPT_AUTORUN, L"AutoRun"},
                          {IDC_OPT_AUTOHIDE, L"HideMainDlgAfterRunPrg"},
                          {IDC_OPT_HIDDENFILES, L"SearchHideFile"},
                          {IDC_OPT_HISTORY, L"ShowHistory"},
                          {IDC_OPT_PINYIN, L"pinyin_search"}};
    for (const auto& c : cases) {
        WriteSettingInt(c.key, 0);
        std::vector<int> stored;
        RunOptions([&](HWND dlg) {
            // Each value is read right after its click while the dialog is still open, which shows
            // it is saved at once and not on close.
            Click(dlg, c.id);
            stored.push_back(ReadSettingInt(c.key, -1));
            Click(dlg, c.id);
            stored.push_back(ReadSettingInt(c.key, -1));
            ::SendMessageW(dlg, WM_CLOSE, 0, 0);
        });
        // Starting from 0, the first click writes 1 and the second writes 0, reported as Open and
        // then Close.
        EXPECT_EQ((std::vector<int>{1, 0}), stored);
        // The keys are ASCII, so widening each character to char gives the option name used in the
        // record.
        std::string name(c.key, c.key + wcslen(c.key));
        EXPECT_EQ((std::vector<std::string>{"Type=OptionChanged&Option=" + name + "&Action=Open",
                                            "Type=OptionChanged&Option=" + name + "&Action=Close"}),
                  records_);
        records_.clear();
    }
    // Across six boxes clicked twice each, only the topmost box messages the search window, only
    // autorun calls applyAutoStart, and two edit change notices arrive in all, each carrying the
    // fake window's edit handle.
    EXPECT_EQ(2, search_.topMostRequests);
    EXPECT_EQ(2, autoStarts_);
    EXPECT_EQ(2, search_.editChanges);
    EXPECT_EQ(reinterpret_cast<LPARAM>(search_.edit()), search_.lastEditHandle);
}

// Pinyin search is on until the user turns it off: with no key in the file
// its box shows checked, and the first click writes 0.
TEST_F(SmallDialogs, PinyinBoxIsCheckedWhileTheKeyIsAbsent) {
    ::WritePrivateProfileStringW(L"participation", L"pinyin_search", nullptr, SettingsFile().c_str());
    // Guards the premise: with the key removed, the setting reads as on.
    ASSERT_TRUE(PinyinSearchOn());
    bool shown = false;
    RunOptions([&](HWND dlg) {
        shown = IsChecked(dlg, IDC_OPT_PINYIN);
        Click(dlg, IDC_OPT_PINYIN);
        ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(0, ReadSettingInt(L"pinyin_search", -1));
    EXPECT_FALSE(PinyinSearchOn());
    // Only the single click to off is reported, as Close.
    EXPECT_EQ(std::vector<std::string>{"Type=OptionChanged&Option=pinyin_search&Action=Close"}, records_);
}

TEST_F(SmallDialogs, HiddenFilesBoxSetsTheClientFlag) {
    WriteSettingInt(L"SearchHideFile", 0);
    // Each click is expected to copy the new value into showHiddenFiles at once.
    ClientInfo::Instance().showHiddenFiles = 0;
    std::vector<int> flags;
    RunOptions([&](HWND dlg) {
        Click(dlg, IDC_OPT_HIDDENFILES);
        flags.push_back(ClientInfo::Instance().showHiddenFiles);
        Click(dlg, IDC_OPT_HIDDENFILES);
        flags.push_back(ClientInfo::Instance().showHiddenFiles);
        ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ((std::vector<int>{1, 0}), flags);
}

TEST_F(SmallDialogs, EngineButtonsWriteAndReportEvenWhenAlreadyChosen) {
    // The first engine is already stored, yet clicking its button still writes the value and
    // reports.
    WriteSettingString(L"DefaultSearchEngine", L"baidu");
    std::vector<std::wstring> engines;
    RunOptions([&](HWND dlg) {
        Click(dlg, IDC_OPT_BAIDU);
        engines.push_back(ReadSettingString(L"DefaultSearchEngine", L""));
        Click(dlg, IDC_OPT_GOOGLE);
        engines.push_back(ReadSettingString(L"DefaultSearchEngine", L""));
        ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ((std::vector<std::wstring>{L"baidu", L"google"}), engines);
    EXPECT_EQ((std::vector<std::string>{"Type=OptionChanged&Option=DefaultSearchEngineBaidu&Action=Open",
                                        "Type=OptionChanged&Option=DefaultSearchEngineGoogle&Action=Open"}),
              records_);
}

TEST_F(SmallDialogs, DefaultsWriteTheResetValuesAndTouchNothingElse) {
    // Each setting starts opposite to what the reset writes, so every expected value below proves
    // a write happened.
    WriteSettingInt(L"AutoRun", 0);
    WriteSettingInt(L"AlwayOnTop", 1);
    WriteSettingInt(L"HideMainDlgAfterRunPrg", 0);
    WriteSettingInt(L"SearchHideFile", 1);
    WriteSettingString(L"DefaultSearchEngine", L"google");
    WriteSettingInt(L"ShowHistory", 1);
    WriteSettingInt(L"pinyin_search", 0);
    ClientInfo::Instance().showHiddenFiles = 1;
    bool pinyinShown = false;
    // The shown-state flags start opposite to their expected values, so a read that never happens
    // fails the checks.
    bool autorunShown = false, topmostShown = true, googleShown = true, baiduShown = false;
    // The reset updates the boxes and sends a single DefaultSetting record, but it neither calls
    // applyAutoStart nor messages the search window.
    INT_PTR result = RunOptions([&](HWND dlg) {
        Click(dlg, IDC_OPT_DEFAULTS);
        autorunShown = IsChecked(dlg, IDC_OPT_AUTORUN);
        topmostShown = IsChecked(dlg, IDC_OPT_TOPMOST);
        googleShown = IsChecked(dlg, IDC_OPT_GOOGLE);
        baiduShown = IsChecked(dlg, IDC_OPT_BAIDU);
        pinyinShown = IsChecked(dlg, IDC_OPT_PINYIN);
        // The close button ends the dialog with its own id, unlike the close box, which gives
        // IDCANCEL.
        Click(dlg, IDC_OPT_CLOSE);
    });
    EXPECT_EQ(IDC_OPT_CLOSE, result);
    EXPECT_EQ(1, ReadSettingInt(L"AutoRun", -1));
    EXPECT_EQ(0, ReadSettingInt(L"AlwayOnTop", -1));
    EXPECT_EQ(1, ReadSettingInt(L"HideMainDlgAfterRunPrg", -1));
    EXPECT_EQ(0, ReadSettingInt(L"SearchHideFile", -1));
    EXPECT_EQ(L"baidu", ReadSettingString(L"DefaultSearchEngine", L""));
    EXPECT_EQ(0, ReadSettingInt(L"ShowHistory", -1));
    EXPECT_EQ(1, ReadSettingInt(L"pinyin_search", -1));
    EXPECT_TRUE(pinyinShown);
    EXPECT_TRUE(autorunShown);
    EXPECT_FALSE(topmostShown);
    EXPECT_TRUE(baiduShown);
    EXPECT_FALSE(googleShown);
    EXPECT_EQ(std::vector<std::string>{"Type=OptionChanged&Option=DefaultSetting&Action=Open"}, records_);
    EXPECT_EQ(0, autoStarts_);
    EXPECT_EQ(0, search_.topMostRequests);
    // showHiddenFiles stays 1 even though SearchHideFile was reset to 0.
    EXPECT_EQ(1, ClientInfo::Instance().showHiddenFiles);
}

TEST_F(SmallDialogs, OptionsCloseBoxAnswersCancel) {
    EXPECT_EQ(IDCANCEL, RunOptions([](HWND dlg) { ::SendMessageW(dlg, WM_CLOSE, 0, 0); }));
}

// One child control's id, its text up to 63 characters, and its rectangle.
struct Placed {
    int id;
    std::wstring text;
    RECT rect;  // in the dialog's client coordinates
};

// Converts each child's screen rectangle into its parent's client coordinates, both corners in one
// call, and returns TRUE so enumeration covers every child.
BOOL CALLBACK CollectPlaced(HWND hwnd, LPARAM lp) {
    auto* all = reinterpret_cast<std::vector<Placed>*>(lp);
    Placed p{::GetDlgCtrlID(hwnd), {}, {}};
    wchar_t text[64] = {};
    ::GetWindowTextW(hwnd, text, 64);
    p.text = text;
    ::GetWindowRect(hwnd, &p.rect);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&p.rect), 2);
    all->push_back(p);
    return TRUE;
}

// Returns the first control whose text matches exactly, or null; the pointer is valid only while
// the vector is unchanged.
const Placed* FindPlaced(const std::vector<Placed>& all, const std::wstring& text) {
    for (const Placed& p : all) {
        if (p.text == text) return &p;
    }
    return nullptr;
}

// A control belongs to the heading above it: each heading has its row to
// itself, the search check boxes sit under "常规设置" and above the engine
// heading, the engine buttons under theirs, and nothing touches anything.
TEST_F(SmallDialogs, OptionsControlsStayInTheirGroups) {
    std::vector<Placed> all;
    RECT client{};
    RunOptions([&](HWND dlg) {
        ::GetClientRect(dlg, &client);
        ::EnumChildWindows(dlg, CollectPlaced, reinterpret_cast<LPARAM>(&all));
        ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    });
    const Placed* general = FindPlaced(all, L"常规设置");
    const Placed* engine = FindPlaced(all, L"搜索引擎设置");
    ASSERT_NE(nullptr, general);
    ASSERT_NE(nullptr, engine);
    // Each pair is compared once, with j starting after i; controls whose edges touch don't count
    // as overlapping, since IntersectRect treats the right and bottom edges as outside.
    for (size_t i = 0; i < all.size(); ++i) {
        const Placed& a = all[i];
        EXPECT_TRUE(a.rect.left >= 0 && a.rect.top >= 0 && a.rect.right <= client.right &&
                    a.rect.bottom <= client.bottom)
            << a.id << " leaves the dialog";
        for (size_t j = i + 1; j < all.size(); ++j) {
            RECT both{};
            EXPECT_FALSE(::IntersectRect(&both, &a.rect, &all[j].rect)) << a.id << " and " << all[j].id << " overlap";
        }
        for (const Placed* heading : {general, engine}) {
            if (&a == heading) continue;
            // A control must lie wholly above or wholly below each heading's band, so each heading
            // has its row to itself.
            EXPECT_TRUE(a.rect.bottom <= heading->rect.top || a.rect.top >= heading->rect.bottom)
                << a.id << " shares the row of the heading " << heading->id;
        }
    }
    struct Case {
        int id;
        const Placed* below;
        int above;  // the top of what follows the group
    };
    const Placed* close = FindPlaced(all, L"确定");
    const Placed* defaults = FindPlaced(all, L"恢复默认");
    ASSERT_NE(nullptr, close);
    ASSERT_NE(nullptr, defaults);
    // The engine buttons must end above whichever of the two bottom buttons is higher.
    const int buttons = std::min(close->rect.top, defaults->rect.top);
    // The seven check boxes sit between the general heading and the engine heading, and the two
    // engine buttons sit between the engine heading and the bottom buttons.
    const Case cases[] = {{IDC_OPT_TOPMOST, general, engine->rect.top},  {IDC_OPT_AUTORUN, general, engine->rect.top},
                          {IDC_OPT_AUTOHIDE, general, engine->rect.top}, {IDC_OPT_HIDDENFILES, general, engine->rect.top},
                          {IDC_OPT_HISTORY, general, engine->rect.top},  {IDC_OPT_PINYIN, general, engine->rect.top},
                          {IDC_OPT_FUZZY, general, engine->rect.top},    {IDC_OPT_BAIDU, engine, buttons},
                          {IDC_OPT_GOOGLE, engine, buttons}};
    for (const Case& c : cases) {
        auto it = std::find_if(all.begin(), all.end(), [&](const Placed& p) { return p.id == c.id; });
        ASSERT_NE(all.end(), it) << c.id;
        // A control's top must be at or below its heading's bottom, and its bottom at or above the
        // top of the next group.
        EXPECT_GE(it->rect.top, c.below->rect.bottom) << c.id << " above its heading";
        EXPECT_LE(it->rect.bottom, c.above) << c.id << " below the next group";
    }
}

// Each field is percent-encoded from UTF-8 with capital hex; letters, digits and -._~ pass
// through, and the contact is type, colon and value joined before encoding, so QQ and 12&34 give
// QQ%3A12%2634, and an empty value still leaves the type and %3A.
TEST(FeedbackBody, PercentEncodesBothFieldsAsUtf8) {
    EXPECT_EQ(L"content=a%26b%3Dc%25d%20%E4%BD%A0&contact=QQ%3A12%2634", FeedbackBody(L"a&b=c%d 你", L"QQ", L"12&34"));
    EXPECT_EQ(L"content=Az09-._~&contact=E-mail%3Ax%40y.cn", FeedbackBody(L"Az09-._~", L"E-mail", L"x@y.cn"));
    EXPECT_EQ(L"content=line1%0D%0Aline2&contact=%E5%85%B6%E4%BB%96%3A", FeedbackBody(L"line1\r\nline2", L"其他", L""));
}

TEST_F(SmallDialogs, FeedbackPostsTheEncodedFormThenThanks) {
    std::vector<std::wstring> items;
    UINT limit = 0;
    std::wstring thanksText, linkText;
    INT_PTR result = DriveModal(
        L"反馈",
        [] {
            CFeedbackDlg dlg;
            return dlg.DoModal(nullptr, IDD_FEEDBACK);
        },
        [&](HWND dlg) {
            HWND combo = ::GetDlgItem(dlg, IDC_FB_CONTACT_TYPE);
            for (int i = 0; i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
                wchar_t item[64] = {};
                ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                items.push_back(item);
            }
            EXPECT_EQ(0, ::SendMessageW(combo, CB_GETCURSEL, 0, 0));
            limit = static_cast<UINT>(::SendDlgItemMessageW(dlg, IDC_FB_OPINION, EM_GETLIMITTEXT, 0, 0));
            // Fills the opinion, selects index 4 (the fifth contact type in the list checked
            // below), and fills the contact value.
            SetText(dlg, IDC_FB_OPINION, L"50% off & more");
            ::SendMessageW(combo, CB_SETCURSEL, 4, 0);
            SetText(dlg, IDC_FB_CONTACT, L"139&0");
            // The thank-you dialog appears while the submit handler is running, so its watcher has
            // to start first; the submit is posted rather than sent, so this helper waits here
            // instead of blocking inside the handler.
            std::thread thanks([&] {
                HWND ty = WaitForDialog(L"致谢");
                if (!ty) return;
                thanksText = Text(ty, IDC_TY_THANKS);
                linkText = Text(ty, IDC_TY_LINK);
                ::SendMessageW(ty, WM_COMMAND, IDOK, 0);
            });
            ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_FB_SUBMIT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_FB_SUBMIT)));
            thanks.join();
        });
    // Submit ends the dialog with its own id.
    EXPECT_EQ(IDC_FB_SUBMIT, result);
    EXPECT_EQ((std::vector<std::wstring>{L"QQ", L"MSN", L"E-mail", L"飞信", L"手机", L"座机", L"其他"}), items);
    EXPECT_EQ(1000u, limit);
    // The post arrives from its own thread, so the test waits for it; the URL is the webserver
    // setting plus /api/report, and the body is FeedbackBody's output.
    const std::vector<std::wstring> posts = Posts(1);
    ASSERT_EQ(1u, posts.size());
    // "50% off & more" encodes to 50%25%20off%20%26%20more.
    EXPECT_EQ(L"http://127.0.0.1:8/api/report content=50%25%20off%20%26%20more&contact=%E6%89%8B%E6%9C%BA%3A139%260",
              posts[0]);
    EXPECT_EQ(L"谢谢你的支持，我们将持续改进产品.", thanksText);
    // The thanks link is the webserver base plus /feedback.
    EXPECT_EQ(L"http://127.0.0.1:8/feedback", linkText);
}

TEST_F(SmallDialogs, EmptyFeedbackSendsNothingButStillThanks) {
    bool thanked = false;
    DriveModal(
        L"反馈",
        [] {
            CFeedbackDlg dlg;
            return dlg.DoModal(nullptr, IDD_FEEDBACK);
        },
        [&](HWND dlg) {
            // Submit with an empty opinion is expected to post nothing, yet the thank-you dialog
            // still appears.
            std::thread thanks([&] {
                HWND ty = WaitForDialog(L"致谢");
                thanked = ty != nullptr;
                if (ty) ::SendMessageW(ty, WM_COMMAND, IDOK, 0);
            });
            ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_FB_SUBMIT, BN_CLICKED), 0);
            thanks.join();
        });
    EXPECT_TRUE(thanked);
    // Posts(0) returns at once, so this checks that nothing had been posted by the time the dialog
    // closed.
    EXPECT_TRUE(Posts(0).empty());
}

TEST_F(SmallDialogs, FeedbackQuitAndCloseBox) {
    auto run = [](const std::function<void(HWND)>& drive) {
        return DriveModal(
            L"反馈",
            [] {
                CFeedbackDlg dlg;
                return dlg.DoModal(nullptr, IDD_FEEDBACK);
            },
            drive);
    };
    EXPECT_EQ(IDC_FB_QUIT, run([](HWND dlg) { Click(dlg, IDC_FB_QUIT); }));
    // Here the close box answers IDOK, unlike the options dialog's IDCANCEL.
    EXPECT_EQ(IDOK, run([](HWND dlg) { ::SendMessageW(dlg, WM_CLOSE, 0, 0); }));
    EXPECT_TRUE(Posts(0).empty());
}

// A server that takes the connection and the request and never answers.
// It notes whether the client gave up (closed the connection) meanwhile.
class SilentServer {
public:
    // Binds to a loopback port the system picks (the zeroed port) and reads back the chosen port;
    // if any step fails, port_ stays 0 and no thread starts.
    SilentServer() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listener_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_.get(), 4) != 0 ||
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ::ntohs(address.sin_port);
        // Accepts one connection and reads until recv returns 0 or fails; if the client closes its
        // end while stopping_ is still false, clientGaveUp_ is set.
        thread_ = std::thread([this] {
            SOCKET client = ::accept(listener_.get(), nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            client_ = client;
            accepted_ = true;
            char buffer[4096];
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            if (!stopping_) clientGaveUp_ = true;
        });
    }
    ~SilentServer() {
        // stopping_ is set before the shutdown, so the loop end it causes isn't taken for the
        // client giving up; closing the listener ends an accept that is still waiting.
        stopping_ = true;
        ::shutdown(client_, SD_BOTH);
        listener_.reset();
        if (thread_.joinable()) thread_.join();
        if (client_ != INVALID_SOCKET) ::closesocket(client_);
        ::WSACleanup();
    }
    std::wstring base() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }
    bool accepted() const { return accepted_; }
    bool clientGaveUp() const { return clientGaveUp_; }
    // The client may close its end a moment after its call returned.
    bool WaitClientGaveUp() const {
        // Up to 50 checks 100 ms apart, five seconds in all.
        for (int i = 0; i < 50 && !clientGaveUp_; ++i) ::Sleep(100);
        return clientGaveUp_;
    }

private:
    win::unique_socket listener_;
    // Atomic because the server thread writes it and the destructor reads it.
    std::atomic<SOCKET> client_{INVALID_SOCKET};
    int port_ = 0;
    std::atomic<bool> accepted_{false};
    std::atomic<bool> clientGaveUp_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The real post, to a server that never answers: the thank-you dialog
// comes while the post still waits, and the feedback dialog keeps answering
// its messages.
TEST_F(SmallDialogs, FeedbackToASilentServerKeepsTheDialogAnswering) {
    SilentServer server;
    // postForm is left unset, so the submit goes out over the network to the silent server.
    WriteSettingString(L"webserver", server.base());
    DialogServices real;
    real.sendRecord = [this](const std::string& body) { records_.push_back(body); };
    SetDialogServicesForTesting(real);
    bool answered = false, thanked = false, waiting = false;
    DriveModal(
        L"反馈",
        [] {
            CFeedbackDlg dlg;
            return dlg.DoModal(nullptr, IDD_FEEDBACK);
        },
        [&](HWND dlg) {
            SetText(dlg, IDC_FB_OPINION, L"hello");
            ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_FB_SUBMIT, BN_CLICKED), 0);
            // Waits up to ten seconds for the connection, so the checks below run while the post
            // is still pending.
            for (int i = 0; i < 100 && !server.accepted(); ++i) ::Sleep(100);
            DWORD_PTR ignored = 0;
            // WM_NULL with a five-second timeout; a nonzero answer means the dialog's thread is
            // still handling messages while the post waits.
            answered = ::SendMessageTimeoutW(dlg, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
            HWND ty = WaitForDialog(L"致谢");
            thanked = ty != nullptr;
            // Sampled while the thank-you dialog is open: the connection is up and the client
            // hasn't closed it yet.
            waiting = server.accepted() && !server.clientGaveUp();
            if (ty) ::SendMessageW(ty, WM_COMMAND, IDOK, 0);
        });
    EXPECT_TRUE(server.accepted()) << "the form never reached the server";
    EXPECT_TRUE(answered) << "the feedback dialog stopped answering while the post waited";
    EXPECT_TRUE(thanked);
    EXPECT_TRUE(waiting) << "the thanks came only once the post had given up";
}

// The post itself gives up on a silent server (its time-outs), so the
// thread that carries it always ends.
TEST(FeedbackPost, GivesUpOnASilentServer) {
    SilentServer server;
    // -1 is expected once the post's time-outs expire with no reply.
    EXPECT_EQ(-1, PostFeedbackForm(server.base() + L"/api/report", L"content=x&contact=QQ%3A1"));
    EXPECT_TRUE(server.accepted());
    // The client closing its socket shows that the post really gave up instead of leaving the
    // connection open.
    EXPECT_TRUE(server.WaitClientGaveUp());
}

// Collects the targets the about dialog asks to open, in place of opening them.
std::vector<std::wstring> g_opened;
void RememberOpened(const std::wstring& target) { g_opened.push_back(target); }

TEST_F(SmallDialogs, AboutShowsTheVersionAndOpensItsLinks) {
    // A helpserver base on port 9 tells the tips link apart from the links built on the webserver
    // setting.
    WriteSettingString(L"helpserver", L"http://127.0.0.1:9");
    SetLinkOpenerForTesting(&RememberOpened);
    g_opened.clear();
    std::wstring version, home, system;
    DriveModal(
        L"关于Sorvo桌面",
        [] {
            CAboutDlg dlg;
            return dlg.DoModal(nullptr, IDD_ABOUT);
        },
        [&](HWND dlg) {
            version = Text(dlg, IDC_AB_VERSION);
            home = Text(dlg, IDC_AB_HOME);
            system = Text(dlg, IDC_AB_SYSTEM);
            // A STN_CLICKED notice activates each link; the expected targets are webserver plus /,
            // helpserver plus /trick, and webserver plus /bbs.
            for (int id : {IDC_AB_HOME, IDC_AB_TIPS, IDC_AB_FORUM})
                ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
            ::SendMessageW(dlg, WM_CLOSE, 0, 0);
        });
    // Cleared so later tests don't record into g_opened.
    SetLinkOpenerForTesting(nullptr);
    EXPECT_EQ(L"版本号: 1.2.0.27", version);
    EXPECT_EQ(L"主页", home);
    EXPECT_EQ(L"系统要求: Windows 7 SP1 或更高版本", system);
    EXPECT_EQ((std::vector<std::wstring>{L"http://127.0.0.1:8/", L"http://127.0.0.1:9/trick", L"http://127.0.0.1:8/bbs"}),
              g_opened);
}

// Only the value 1 gives Open; 0 and 2 both give Close.
TEST(OptionChangedBody, OpenOnlyForOne) {
    EXPECT_EQ("Type=OptionChanged&Option=AutoRun&Action=Open", OptionChangedBody(L"AutoRun", 1));
    EXPECT_EQ("Type=OptionChanged&Option=AutoRun&Action=Close", OptionChangedBody(L"AutoRun", 0));
    EXPECT_EQ("Type=OptionChanged&Option=ShowHistory&Action=Close", OptionChangedBody(L"ShowHistory", 2));
}

}  // namespace
