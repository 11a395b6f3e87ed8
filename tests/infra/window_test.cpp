#include "infra/win/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr UINT kProbeMessage = WM_USER + 77;
constexpr int kProbeId = 101;
constexpr int kForeignId = 102;

class Probe : public win::CWindowBase {
public:
    int own = 0;
    int reflected = 0;

    LRESULT OnReflected(UINT msg, WPARAM, LPARAM, bool& handled) override {
        handled = msg == WM_COMMAND;
        reflected += handled;
        return 0;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kProbeMessage) {
            ++own;
            return 7;
        }
        return CallDefault(msg, wp, lp);
    }
};

class Host : public win::CDialogBase {
public:
    int commands = 0;

protected:
    bool OnCommand(WORD, WORD, HWND) override {
        ++commands;
        return true;
    }
};

// An empty dialog template, DWORD-aligned as the dialog manager wants it.
std::vector<uint32_t> EmptyTemplate() {
    std::vector<uint32_t> words(16, 0);
    auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
    t->style = WS_POPUP;
    t->cx = 100;
    t->cy = 50;
    return words;
}

WNDPROC g_below = nullptr;
int g_onTop = 0;
LRESULT CALLBACK OnTop(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kProbeMessage) ++g_onTop;
    return ::CallWindowProcW(g_below, hwnd, msg, wp, lp);
}

class WindowBase : public ::testing::Test {
protected:
    void SetUp() override {
        words_ = EmptyTemplate();
        ASSERT_NE(nullptr, host_.CreateIndirect(nullptr, reinterpret_cast<DLGTEMPLATE*>(words_.data()),
                                                ::GetModuleHandleW(nullptr)));
        ours_ = Child(kProbeId);
        foreign_ = Child(kForeignId);
        ASSERT_TRUE(probe_.SubclassWindow(ours_));
    }
    void TearDown() override {
        probe_.UnsubclassWindow();
        host_.DestroyWindow();
    }
    HWND Child(int id) {
        return ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, host_.hwnd(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    void Command(HWND from, int id) {
        ::SendMessageW(host_.hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(from));
    }

    std::vector<uint32_t> words_;
    Host host_;
    Probe probe_;
    HWND ours_ = nullptr;
    HWND foreign_ = nullptr;
};

// Our window's messages and the notifications its parent reflects reach the
// object; a window whose user data someone else set up is never taken for
// one of ours.
TEST_F(WindowBase, ObjectsAreFoundOnlyForWindowsTheyRun) {
    EXPECT_EQ(7, ::SendMessageW(ours_, kProbeMessage, 0, 0));
    EXPECT_EQ(1, probe_.own);
    EXPECT_EQ(&probe_, win::CWindowBase::FromHandle(ours_));
    Command(ours_, kProbeId);
    EXPECT_EQ(1, probe_.reflected);
    EXPECT_EQ(0, host_.commands);

    int someoneElses[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ::SetWindowLongPtrW(foreign_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(someoneElses));
    EXPECT_EQ(nullptr, win::CWindowBase::FromHandle(foreign_));
    Command(foreign_, kForeignId);
    EXPECT_EQ(1, host_.commands);
    EXPECT_EQ(1, probe_.reflected);
}

// With another procedure put on top of ours the object is still found, and
// after the subclassing ends it is found no more.
TEST_F(WindowBase, SubclassedAgainOrReleased) {
    g_onTop = 0;
    g_below = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(ours_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OnTop)));
    EXPECT_EQ(&probe_, win::CWindowBase::FromHandle(ours_));
    EXPECT_EQ(7, ::SendMessageW(ours_, kProbeMessage, 0, 0));
    EXPECT_EQ(1, g_onTop);
    EXPECT_EQ(1, probe_.own);
    Command(ours_, kProbeId);
    EXPECT_EQ(1, probe_.reflected);
    ::SetWindowLongPtrW(ours_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_below));

    probe_.UnsubclassWindow();
    EXPECT_EQ(nullptr, win::CWindowBase::FromHandle(ours_));
    EXPECT_EQ(0, ::GetWindowLongPtrW(ours_, GWLP_USERDATA));
    EXPECT_EQ(0, ::SendMessageW(ours_, kProbeMessage, 0, 0));
    EXPECT_EQ(1, probe_.own);
    Command(ours_, kProbeId);
    EXPECT_EQ(1, host_.commands);
}

}  // namespace

namespace {

// Notes the order of idle calls and of the messages the loop takes.
class IdleWatch : public win::IMessageFilter, public win::IIdleHandler {
public:
    std::vector<std::string> events;

    bool PreTranslateMessage(MSG* msg) override {
        if (msg->message == kCaretBlink) events.push_back("blink");
        if (msg->message == WM_TIMER) {
            events.push_back("timer");
            ::KillTimer(nullptr, msg->wParam);
        }
        return false;
    }
    bool OnIdle() override {
        events.push_back("idle");
        if (events.size() == 1) {
            ::PostThreadMessageW(::GetCurrentThreadId(), kCaretBlink, 0, 0);
            ::SetTimer(nullptr, 0, 100, nullptr);
        } else {
            ::PostQuitMessage(7);
        }
        return false;
    }

    static constexpr UINT kCaretBlink = 0x0118;  // the system timer message
};

}  // namespace

// An edit's caret blinks twice a second for as long as the box shows: a
// blink must not wake the idle handlers, while any other message does.
TEST(MessageLoop, ACaretBlinkLeavesTheIdleHandlersAsleep) {
    win::CMessageLoop loop;
    IdleWatch watch;
    loop.AddMessageFilter(&watch);
    loop.AddIdleHandler(&watch);
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(watch.events, (std::vector<std::string>{"idle", "blink", "timer", "idle"}));
}
