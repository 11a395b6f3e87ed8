/*
 * Builds a result row's texts: file names split from paths, long paths cut in the middle, long
 * names cut to their tail, and the not-found line naming the search engine.
 */
#include "searchui/row_text.h"

#include <cstdlib>
#include <vector>

namespace {

bool IsAddress(const std::wstring& text) {
    size_t scheme = text.find(L"://");
    return scheme != std::wstring::npos && scheme > 0;
}

// _wsplitpath's file name and extension, for paths of any length.
std::wstring SplitFileName(const std::wstring& path) {
    // Each buffer is as long as the path, so the name or extension cannot overflow it; the
    // unwanted drive and folder parts are passed as null with size 0.
    std::vector<wchar_t> name(path.size() + 1), ext(path.size() + 1);
    _wsplitpath_s(path.c_str(), nullptr, 0, nullptr, 0, name.data(), name.size(), ext.data(), ext.size());
    return std::wstring(name.data()) + ext.data();
}

}  // namespace

std::wstring FileNameOf(const std::wstring& path) { return SplitFileName(path); }

std::wstring ShortenPath(const std::wstring& path) {
    if (IsAddress(path) || path.size() < kShortenLimit) return path;
    const std::wstring file = SplitFileName(path);
    const std::wstring head = path.substr(0, kShortenLimit);
    size_t cut = head.rfind(L'\\');
    if (cut == std::wstring::npos) return path;
    // If the file already starts right after the last backslash of the first 60 characters, no
    // folders lie between, so nothing is cut.
    if (head.substr(0, cut + 1) + file == path) return path;
    return head.substr(0, cut) + L"\\...\\" + file;
}

std::wstring RowName(const std::wstring& name) {
    // A 75-character name keeps characters 15 to 74.
    return name.size() > kShortenLimit ? name.substr(name.size() - kShortenLimit) : name;
}

std::wstring NotFoundText(const std::wstring& engine, const std::wstring& text) {
    // Only "baidu" and "google" get display names; any other engine setting is shown as written.
    std::wstring engineName = engine == L"baidu" ? L"百度" : engine == L"google" ? L"Google" : engine;
    return L"没有找到你所需! 按Alt+回车,使用" + engineName + L"搜索:" + text;
}
