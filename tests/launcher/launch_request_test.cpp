/*
 * Tests ParseLaunchRequest, which reads a command line as one quoted item to open, or as a quoted
 * browser followed by a quoted address. Anything else gives Invalid with empty fields.
 */
#include "launcher/launch_request.h"

#include <gtest/gtest.h>

namespace {

using Kind = LaunchRequest::Kind;

TEST(LaunchRequest, CommandLines) {
    struct Case {
        const wchar_t* line;
        Kind kind;
        const wchar_t* target;
        const wchar_t* address;
    } cases[] = {
        {L"\"C:\\Program Files\\报告 1.docx\"", Kind::OpenItem, L"C:\\Program Files\\报告 1.docx", L""},
        {L"  \"c:\\a.txt\"  ", Kind::OpenItem, L"c:\\a.txt", L""},
        {L"\"C:\\b\\browser.exe\" \"http://x/s?wd=%61\"", Kind::Browse, L"C:\\b\\browser.exe", L"http://x/s?wd=%61"},
        // No browser known for "http": the shell opens the address itself.
        {L"\"\" \"http://x/\"", Kind::Browse, L"", L"http://x/"},
        {L"", Kind::Invalid, L"", L""},
        {L"   ", Kind::Invalid, L"", L""},
        {L"\"\"", Kind::Invalid, L"", L""},
        {L"c:\\a.txt", Kind::Invalid, L"", L""},
        {L"\"c:\\a.txt", Kind::Invalid, L"", L""},
        {L"\"c:\\a.txt\"x", Kind::Invalid, L"", L""},
        {L"\"a\" \"b\" \"c\"", Kind::Invalid, L"", L""},
        {L"\"C:\\b\\browser.exe\" \"\"", Kind::Invalid, L"", L""},
        {L"\"a\" b", Kind::Invalid, L"", L""},
    };
    // Spaces around the line are allowed. A missing or unclosed quote, text right after a quote, a
    // third item, an unquoted second item, an empty address or an empty lone item each make the
    // line Invalid, while an empty browser is kept.
    for (const Case& c : cases) {
        LaunchRequest r = ParseLaunchRequest(c.line);
        EXPECT_EQ(c.kind, r.kind) << c.line;
        EXPECT_EQ(c.target, r.target) << c.line;
        EXPECT_EQ(c.address, r.address) << c.line;
    }
}

}  // namespace
