#pragma once
// Web search of the box's text in the user's browser, and the launcher that
// opens addresses, files and programs on the program's behalf.

#include <string>

// The query address for an engine ("baidu", "google") and category; empty for
// an unknown engine or category.
std::wstring WebSearchUrl(const std::wstring& engine, const std::wstring& category, const std::wstring& text);
// Every byte of the GBK text as "%xx" (lower-case digits).
std::wstring BaiduEncode(const std::wstring& text);
// The UTF-8 text with every byte outside letters, digits and "-._~" as "%XX".
std::wstring PercentEncodeUtf8(const std::wstring& text);
// The body of the "WebSearch" record (UTF-8).
std::string WebSearchRecord(const std::wstring& text, const std::wstring& engine);

// Reads the engine and category settings, opens the address in the browser
// (also an empty one for a known engine) and sends the "WebSearch" record.
void RunWebSearch(const std::wstring& text);

// "runas.exe" beside the program.
std::wstring LauncherPath();
// One double-quoted launcher item.
std::wstring QuoteItem(const std::wstring& item);
// True when the quoted text reaches the launcher as one item, unchanged: no
// double quote ends it early and no control character (a line break, a NUL)
// cuts or splits the command line.
bool IsQuotableItem(const std::wstring& item);
// Starts the launcher hidden with these parameters; never waits for it.
void StartLauncher(const std::wstring& parameters);
// The launcher's parameters for an address: the browser and the address,
// each quoted; an empty browser item tells the launcher to let the shell
// pick the handler.
std::wstring BrowserLauncherParameters(const std::wstring& browser, const std::wstring& url);
// Opens an internet address in the default browser through the launcher.
void OpenUrl(const std::wstring& url);
