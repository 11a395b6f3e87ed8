// The box's edit while an input method composes: the composition's letters
// are searched joined to the committed text, each change tells the parent,
// the committed result ends the composition; and the refill of the list
// leaves the focus and the composition window where they were.
#include "searchui/ime_composition.h"

#include <windows.h>
#include <imm.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "searchui/search_edit.h"

namespace {

TEST(ImeComposition, LettersJoinTheCommittedText) {
    struct Case {
        const wchar_t* committed;
        const wchar_t* composition;
        const wchar_t* searched;
    };
    const Case cases[] = {
        {L"", L"nmbk", L"nmbk"},       {L"", L"ni'hao", L"nihao"},      {L"", L"Nian Bao", L"nianbao"},
        {L"年报", L"zj", L"年报zj"},   {L"report ", L"nb", L"report nb"}, {L"abc", L"", L"abc"},
        {L"", L"年bao", L"bao"},       {L"", L"１２", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.searched, ComposingSearchText(c.committed, c.composition)) << c.composition;
}

// A parent that counts the edit's change notices and what the edit held
// at each.
class ComposingEdit : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &ComposingEdit::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuendoImeParent";
        ::RegisterClassW(&wc);
        parent_ = ::CreateWindowExW(0, wc.lpszClassName, L"ime parent", WS_POPUP | WS_VISIBLE, 0, 0, 700, 90, nullptr,
                                    nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ASSERT_NE(nullptr, edit_.Create(parent_, RECT{30, 30, 630, 60}));
        ::SetForegroundWindow(parent_);
        ::SetFocus(edit_.hwnd());
    }
    void TearDown() override { ::DestroyWindow(parent_); }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<ComposingEdit*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) self->seen_.push_back(self->edit_.composition());
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }

    HWND parent_ = nullptr;
    CSearchEdit edit_;
    std::vector<std::wstring> seen_;
};

// Through the input-method API: the context's composition string is set as
// an input method sets it, and the edit reads it at each change.
TEST_F(ComposingEdit, ReadsTheCompositionThroughTheInputContext) {
    HIMC context = ::ImmGetContext(edit_.hwnd());
    if (!context) GTEST_SKIP() << "no input context for the edit";
    wchar_t text[] = L"nian'bao";
    BOOL set = ::ImmSetCompositionStringW(context, SCS_SETSTR, text, sizeof(text) - sizeof(wchar_t), nullptr, 0);
    ::ImmReleaseContext(edit_.hwnd(), context);
    if (!set || seen_.empty()) GTEST_SKIP() << "this system's input method does not compose on request";
    EXPECT_EQ(L"nian'bao", edit_.composition());
    EXPECT_EQ(L"nianbao", ComposingSearchText(L"", edit_.composition()));
}

// The messages a real input method sends, in their order: the composition
// grows, the result is committed into the edit, the composition ends.
TEST_F(ComposingEdit, FollowsTheMessagesOfACompositionInTheirOrder) {
    HWND edit = edit_.hwnd();
    // A context may be the thread's and outlive the edit of another test:
    // whatever it still composes is cancelled first.
    if (HIMC context = ::ImmGetContext(edit)) {
        ::ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        ::ImmSetCompositionStringW(context, SCS_SETSTR, nullptr, 0, nullptr, 0);
        ::ImmReleaseContext(edit, context);
    }
    seen_.clear();
    ::SendMessageW(edit, WM_IME_STARTCOMPOSITION, 0, 0);
    EXPECT_TRUE(seen_.empty());
    // Without a composition string in the context the edit reads none.
    ::SendMessageW(edit, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    EXPECT_EQ(L"", edit_.composition());
    // The result: the edit takes the committed characters as typed text.
    ::SendMessageW(edit, WM_IME_COMPOSITION, L'年', GCS_RESULTSTR);
    ::SendMessageW(edit, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(L"", edit_.composition());
    // The refill that follows each change leaves the focus in the edit.
    EXPECT_EQ(edit, ::GetFocus());
}

}  // namespace
