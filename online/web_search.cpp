/*
 * Builds a search address from an engine prefix and that engine's encoding of the text. It opens
 * addresses through the runas.exe launcher, using the executable that AssocQueryStringW finds for
 * "http", and sends the WebSearch record. RunWebSearch runs them in order: settings, WebSearchUrl,
 * OpenUrl, then SendFormattedReport.
 */
#include "online/web_search.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "report/report_records.h"
#include "shell/settings.h"

namespace {

struct EngineRow {
    const wchar_t* category;
    const wchar_t* prefix;
};

// Google uses one prefix for every category except "picture"; a category missing from a table
// gives a null prefix and so an empty address.
constexpr EngineRow kGoogleRows[] = {
    {L"software", L"http://www.google.com/search?q="}, {L"document", L"http://www.google.com/search?q="},
    {L"music", L"http://www.google.com/search?q="},    {L"other", L"http://www.google.com/search?q="},
    {L"video", L"http://www.google.com/search?q="},    {L"picture", L"http://www.google.com/images?q="},
};

constexpr EngineRow kBaiduRows[] = {
    {L"software", L"http://www.baidu.com/s?wd="},
    {L"other", L"http://www.baidu.com/s?wd="},
    {L"picture",
     L"http://image.baidu.com/i?ct=201326592&cl=2&lm=-1&tn=baiduimage&istype=2&fm=index&pv=&z=0&word="},
    {L"video", L"http://video.baidu.com/v?word="},
    {L"music", L"http://music.baidu.com/m?&word="},
    {L"document", L"http://wenku.baidu.com/search?word="},
};

// The first row whose category equals the text wins; nullptr when no row does.
template <size_t N>
const wchar_t* FindPrefix(const EngineRow (&rows)[N], const std::wstring& category) {
    for (const EngineRow& row : rows) {
        if (category == row.category) return row.prefix;
    }
    return nullptr;
}

// The high nibble, then the low one, index the digit table: byte 0xC4 gives "%C4" or "%c4".
void AppendHex(std::wstring& out, unsigned char byte, const wchar_t* digits) {
    out += L'%';
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

// The text is turned into GBK bytes and every byte is escaped, letters included, so "a" becomes
// "%61".
std::wstring BaiduEncode(const std::wstring& text) {
    std::wstring out;
    for (unsigned char byte : WideToGbk(text)) AppendHex(out, byte, L"0123456789abcdef");
    return out;
}

// Unreserved ASCII bytes pass as they are; a space becomes "%20", and each UTF-8 byte of a
// non-ASCII character gets its own escape.
std::wstring PercentEncodeUtf8(const std::wstring& text) {
    std::wstring out;
    for (unsigned char byte : WideToUtf8(text)) {
        if (IsUnreserved(byte)) out += static_cast<wchar_t>(byte);
        else AppendHex(out, byte, L"0123456789ABCDEF");
    }
    return out;
}

std::wstring WebSearchUrl(const std::wstring& engine, const std::wstring& category, const std::wstring& text) {
    const wchar_t* prefix = nullptr;
    std::wstring query;
    if (engine == L"google") {
        prefix = FindPrefix(kGoogleRows, category);
        query = PercentEncodeUtf8(text);
    } else if (engine == L"baidu") {
        prefix = FindPrefix(kBaiduRows, category);
        query = BaiduEncode(text);
    }
    // An engine other than google or baidu leaves prefix null, which gives the empty address.
    return prefix ? prefix + query : std::wstring();
}

std::string WebSearchRecord(const std::wstring& text, const std::wstring& engine) {
    return "Type=WebSearch&InputText=" + WideToUtf8(text) + "&SearchEngine=" + WideToUtf8(engine);
}

void RunWebSearch(const std::wstring& text) {
    const std::wstring engine = ReadSettingString(L"DefaultSearchEngine", L"");
    const std::wstring category = ReadSettingString(L"SearchType", L"");
    // The record is sent whether or not an address was opened, and it carries the raw engine
    // setting even when that is empty or unknown.
    if (engine == L"google" || engine == L"baidu") OpenUrl(WebSearchUrl(engine, category, text));
    SendFormattedReport("%s\n", WebSearchRecord(text, engine).c_str());
}

std::wstring LauncherPath() { return ModuleFolderPath() + L"\\runas.exe"; }

std::wstring QuoteItem(const std::wstring& item) { return L"\"" + item + L"\""; }

// Refuses the double quote, the controls below 0x20, and 0x7F through 0x9F.
bool IsQuotableItem(const std::wstring& item) {
    for (wchar_t c : item) {
        if (c == L'"' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}

void StartLauncher(const std::wstring& parameters) {
    ::ShellExecuteW(nullptr, L"Open", LauncherPath().c_str(), parameters.c_str(), nullptr, SW_HIDE);
}

std::wstring BrowserLauncherParameters(const std::wstring& browser, const std::wstring& url) {
    return QuoteItem(browser) + L" " + QuoteItem(url);
}

void OpenUrl(const std::wstring& url) {
    wchar_t browser[360] = {};
    DWORD size = static_cast<DWORD>(std::size(browser));
    // When the lookup fails, for example because the path does not fit the 360-character buffer,
    // the browser item is emptied and the launcher gets an empty first item.
    if (FAILED(::AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, L"http", L"open", browser, &size))) browser[0] = L'\0';
    StartLauncher(BrowserLauncherParameters(browser, url));
}
