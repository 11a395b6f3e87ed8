#include "searchui/entry_actions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring ClipboardText() {
    if (!::OpenClipboard(nullptr)) return L"<not opened>";
    std::wstring text = L"<none>";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* at = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = at;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

// "复制路径": the whole path as text, Chinese, spaces and a long path alike;
// the next copy replaces it.
TEST(CopyPath, TheWholePathIsOnTheClipboard) {
    const std::wstring paths[] = {L"c:\\工作\\项目 计划\\报告 2026.docx", L"d:\\a,b;c'd\".txt",
                                  L"\\\\?\\c:\\" + std::wstring(2000, L'长') + L".txt"};
    for (const std::wstring& path : paths) {
        ASSERT_EQ(PutTextOnClipboard(nullptr, path), 0);
        EXPECT_EQ(ClipboardText(), path);
    }
}

}  // namespace
