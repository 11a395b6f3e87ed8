/*
 * Checks the text helpers for result rows: shortening long paths, cutting long names to their last
 * sixty characters, taking the file name from a path, and building the not-found line for a search
 * engine.
 */
#include "searchui/row_text.h"

#include <gtest/gtest.h>

namespace {

struct ShortenCase {
    const wchar_t* what;
    std::wstring path;
    std::wstring shown;
};

std::wstring TenLetters(wchar_t c) { return std::wstring(10, c); }

// C: plus six folders of ten letters and file.txt: 77 characters.
std::wstring SixFolders() {
    std::wstring p = L"C:";
    for (wchar_t c = L'a'; c < L'a' + 6; ++c) p += L"\\" + TenLetters(c);
    return p + L"\\file.txt";
}

TEST(ShortenPath, Cases) {
    const std::wstring six = SixFolders();
    ASSERT_EQ(77u, six.size());
    std::wstring fiveFolders = L"C:";
    for (wchar_t c = L'a'; c < L'a' + 5; ++c) fiveFolders += L"\\" + TenLetters(c);

    // 79 characters, the last backslash at 56: the file sits in the folder
    // the first 60 characters end in, so the whole path fits the rule.
    std::wstring direct = L"C:\\" + std::wstring(53, L'x') + L"\\" + std::wstring(22, L'y');
    ASSERT_EQ(79u, direct.size());

    std::wstring fiftyNine = L"C:\\" + std::wstring(47, L'd') + L"\\file.txt";
    ASSERT_EQ(59u, fiftyNine.size());
    std::wstring sixty = L"C:\\" + std::wstring(48, L'd') + L"\\file.txt";
    ASSERT_EQ(60u, sixty.size());
    std::wstring address = L"http://example.invalid/" + std::wstring(80, L'p') + L"/page.html";

    // Traced for the first case: C: plus five folders is 57 characters, so the first 60 end two
    // letters into the sixth folder. That folder is replaced by ..., and the five before it and
    // the file name stay.
    const ShortenCase cases[] = {
        {L"77 characters lose the sixth folder", six, fiveFolders + L"\\...\\file.txt"},
        {L"79 characters, file directly in the cut folder", direct, direct},
        {L"59 characters stay whole", fiftyNine, fiftyNine},
        {L"60 characters, file in the last folder", sixty, sixty},
        {L"an address is never shortened", address, address},
        {L"empty", L"", L""},
        {L"long text without a backslash stays whole", std::wstring(90, L'z'), std::wstring(90, L'z')},
    };
    for (const ShortenCase& c : cases) EXPECT_EQ(c.shown, ShortenPath(c.path)) << c.what;
}

// Text starting with :// is not taken as an address, so it is shortened like a path.
TEST(ShortenPath, SchemeMustBeNonEmpty) {
    std::wstring p = L"://" + std::wstring(40, L'a') + L"\\" + std::wstring(30, L'b') + L"\\c.txt";
    EXPECT_NE(p, ShortenPath(p));
}

TEST(RowName, KeepsLastSixtyCharacters) {
    std::wstring seventy = std::wstring(10, L'h') + std::wstring(60, L't');
    // Seventy characters lose the ten at the front; sixty or fewer come back unchanged.
    EXPECT_EQ(std::wstring(60, L't'), RowName(seventy));
    EXPECT_EQ(std::wstring(60, L'k'), RowName(std::wstring(60, L'k')));
    EXPECT_EQ(L"记事本", RowName(L"记事本"));
}

TEST(FileNameOf, NameWithExtension) {
    EXPECT_EQ(L"报告.docx", FileNameOf(L"c:\\users\\me\\报告.docx"));
    // Only the text after the last backslash is kept, and dots in folder names do not matter.
    EXPECT_EQ(L"readme", FileNameOf(L"d:\\readme"));
    EXPECT_EQ(L"a.b.c", FileNameOf(L"c:\\x.y\\a.b.c"));
}

TEST(NotFoundText, NamesTheEngine) {
    // baidu and google are shown by names of their own, and bing as the key is written; an empty
    // text leaves nothing after the colon.
    EXPECT_EQ(L"没有找到你所需! 按Alt+回车,使用百度搜索:qq", NotFoundText(L"baidu", L"qq"));
    EXPECT_EQ(L"没有找到你所需! 按Alt+回车,使用Google搜索:qq", NotFoundText(L"google", L"qq"));
    EXPECT_EQ(L"没有找到你所需! 按Alt+回车,使用bing搜索:", NotFoundText(L"bing", L""));
}

}  // namespace
