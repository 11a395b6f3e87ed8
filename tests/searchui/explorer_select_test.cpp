#include "searchui/explorer_select.h"

#include <gtest/gtest.h>

namespace {

// Explorer splits its arguments at commas: the whole path must stay one
// argument, whatever it holds.
TEST(ExplorerSelectArguments, ThePathIsOneQuotedArgument) {
    struct Case {
        std::wstring path;
        std::wstring arguments;
    };
    const Case cases[] = {
        {L"c:\\docs\\report.txt", L"/select,\"c:\\docs\\report.txt\""},
        {L"c:\\a,b\\x,y.txt", L"/select,\"c:\\a,b\\x,y.txt\""},
        {L"c:\\program files\\我的 文档\\a.doc", L"/select,\"c:\\program files\\我的 文档\\a.doc\""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.arguments, ExplorerSelectArguments(c.path));
}

}  // namespace
