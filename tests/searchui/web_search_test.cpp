/*
 * Checks the addresses that WebSearchUrl builds for each engine and category, the body
 * WebSearchRecord produces for a search, and the command line BrowserLauncherParameters quotes.
 * All three are pure functions of their arguments, so each test only compares strings.
 */
#include "online/web_search.h"

#include <gtest/gtest.h>

namespace {

// Baidu percent-encodes every byte, letters included, so "abc" becomes %61%62%63, and its music
// address uses the GBK bytes in lower-case hex. Google leaves letters and - . _ ~ as they are,
// turns a space into %20 and + into %2B, and writes upper-case hex. Any engine or category outside
// the table, empty ones included, gives an empty address.
TEST(WebSearchUrl, Addresses) {
    struct Case {
        const wchar_t* engine;
        const wchar_t* category;
        std::wstring text;
        std::wstring url;
    } cases[] = {
        {L"baidu", L"software", L"abc", L"http://www.baidu.com/s?wd=%61%62%63"},
        {L"baidu", L"other", L"abc", L"http://www.baidu.com/s?wd=%61%62%63"},
        // 计 is BC C6 in GBK.
        {L"baidu", L"music", L"计", L"http://music.baidu.com/m?&word=%bc%c6"},
        {L"baidu", L"video", L"\t", L"http://video.baidu.com/v?word=%09"},
        {L"baidu", L"document", L"", L"http://wenku.baidu.com/search?word="},
        {L"baidu", L"picture", L"a",
         L"http://image.baidu.com/i?ct=201326592&cl=2&lm=-1&tn=baiduimage&istype=2&fm=index&pv=&z=0&word=%61"},
        {L"google", L"picture", L"a b", L"http://www.google.com/images?q=a%20b"},
        {L"google", L"software", L"c++ & java", L"http://www.google.com/search?q=c%2B%2B%20%26%20java"},
        {L"google", L"document", L"#define 50%", L"http://www.google.com/search?q=%23define%2050%25"},
        {L"google", L"music", L"计-._~", L"http://www.google.com/search?q=%E8%AE%A1-._~"},
        {L"google", L"none", L"abc", L""},
        {L"baidu", L"", L"abc", L""},
        {L"", L"software", L"abc", L""},
        {L"bing", L"software", L"abc", L""},
    };
    // Streaming engine and category names the failing row, since several rows share the same text.
    for (const Case& c : cases) EXPECT_EQ(c.url, WebSearchUrl(c.engine, c.category, c.text)) << c.engine << L"/" << c.category;
}

// The text goes in as raw bytes, not percent-encoded, and an empty engine still leaves
// "SearchEngine=" at the end.
TEST(WebSearchRecord, Body) {
    EXPECT_EQ("Type=WebSearch&InputText=abc&SearchEngine=baidu", WebSearchRecord(L"abc", L"baidu"));
    EXPECT_EQ("Type=WebSearch&InputText=\xE8\xAE\xA1&SearchEngine=", WebSearchRecord(L"计", L""));
}

// Each item is wrapped in double quotes, so a path with spaces stays one argument, and an empty
// path still becomes "" and keeps the address second.
TEST(BrowserLauncherParameters, QuotesBothItems) {
    EXPECT_EQ(L"\"C:\\Program Files\\b\\b.exe\" \"http://x/s?wd=%61\"",
              BrowserLauncherParameters(L"C:\\Program Files\\b\\b.exe", L"http://x/s?wd=%61"));
    EXPECT_EQ(L"\"\" \"http://x/\"", BrowserLauncherParameters(L"", L"http://x/"));
}

}  // namespace
