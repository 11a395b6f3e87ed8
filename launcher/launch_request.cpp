/*
 * Splits the launcher's command line into double-quoted items and maps their count to a request
 * kind. One non-empty item opens that item, and two items with a non-empty second browse to an
 * address; every other shape stays Invalid.
 */
#include "launcher/launch_request.h"

#include <vector>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Double-quoted items separated by blanks; false for anything unquoted or an
// unterminated quote.
bool SplitQuotedItems(std::wstring_view text, std::vector<std::wstring>& items) {
    size_t i = 0;
    for (;;) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i == text.size()) return true;
        // Unquoted text anywhere refuses the whole line, and so does a closing quote followed
        // directly by a non-blank, as in "a"b.
        if (text[i] != L'"') return false;
        size_t close = text.find(L'"', i + 1);
        if (close == std::wstring_view::npos) return false;
        // A quote cannot be escaped, so the item ends at the next quote, and "" gives an empty
        // item.
        items.emplace_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
        if (i < text.size() && !IsBlank(text[i])) return false;
    }
}

}  // namespace

LaunchRequest ParseLaunchRequest(std::wstring_view commandLine) {
    LaunchRequest request;
    std::vector<std::wstring> items;
    if (!SplitQuotedItems(commandLine, items)) return request;
    if (items.size() == 1 && !items[0].empty()) {
        request.kind = LaunchRequest::Kind::OpenItem;
        request.target = items[0];
    } else if (items.size() == 2 && !items[1].empty()) {
        request.kind = LaunchRequest::Kind::Browse;
        request.target = items[0];
        request.address = items[1];
    }
    return request;
}
