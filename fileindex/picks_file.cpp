// Reading and writing the file of one category's learned picks.

#include "fileindex/picks_file.h"

#include <windows.h>

#include <cstdio>
#include <string_view>

#include "catalog/sysinfo/text.h"
#include "fileindex/names/byte_hash.h"
#include "infra/win/file_read.h"
#include "infra/win/file_replace.h"

namespace {

constexpr std::string_view kFirstLine = "quendo picks 1\n";
constexpr std::string_view kLastLineHead = "end ";
// 2,000 picks of two long texts each fit well below it; anything longer is
// not a file this program wrote.
constexpr DWORD kLargestFile = 8u << 20;

// Empty text, or text holding a tab, CR, LF or NUL, would break the "keyword<TAB>path" framing.
// The length 4 is needed so the NUL belongs to the set, since a C string would end there.
bool Breaks(const std::wstring& text) {
    return text.empty() || text.find_first_of(std::wstring(L"\t\r\n\0", 4)) != std::wstring::npos;
}

// The count and a hash of every byte before it, the first line included, e.g. "end 3 " followed by
// eight hex digits for three picks.
std::string LastLine(size_t count, std::string_view before) {
    char line[64];
    std::snprintf(line, sizeof line, "%zu %08x\n", count, static_cast<unsigned>(HashBytes(before)));
    return std::string(kLastLineHead) + line;
}

}  // namespace

std::wstring PicksFilePath(const std::wstring& folder, const std::wstring& category) {
    return folder + category + L"_picks.dat";
}

std::vector<StoredPick> ReadPicksFile(const std::wstring& file) {
    std::string bytes;
    if (!ReadSmallFile(file, kLargestFile, bytes) || bytes.compare(0, kFirstLine.size(), kFirstLine) != 0) return {};
    // The last line is the one after the last but one line break.
    if (bytes.empty() || bytes.back() != '\n') return {};
    // The search starts at size-2 to step over the final break; the break found ends the last pick
    // line, or the first line when there are no picks.
    size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
    // A break found inside the first line leaves no room for a first line and a last line.
    if (lastStart == std::string::npos || lastStart + 1 < kFirstLine.size()) return {};
    ++lastStart;
    std::string_view body(bytes.data() + kFirstLine.size(), lastStart - kFirstLine.size());
    std::vector<StoredPick> picks;
    // Every body line ends in a break, because the body stops just after one, so find never fails
    // here.
    for (size_t at = 0; at < body.size();) {
        size_t end = body.find('\n', at);
        std::string_view line = body.substr(at, end - at);
        size_t tab = line.find('\t');
        // A second tab lands in the path, and Breaks refuses it.
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) return {};
        StoredPick pick{Utf8ToWide(std::string(line.substr(0, tab))), Utf8ToWide(std::string(line.substr(tab + 1)))};
        if (Breaks(pick.keyword) || Breaks(pick.path)) return {};
        picks.push_back(std::move(pick));
        at = end + 1;
    }
    // A cut-off or altered file fails this comparison with the count read and the hash of
    // everything before the last line.
    if (bytes.compare(lastStart, std::string::npos, LastLine(picks.size(), std::string_view(bytes.data(), lastStart))) != 0)
        return {};
    return picks;
}

int WritePicksFile(const std::wstring& file, const std::vector<StoredPick>& picks) {
    std::string bytes(kFirstLine);
    size_t count = 0;
    for (const StoredPick& pick : picks) {
        // Skipped picks are not counted, so the count matches the lines written.
        if (Breaks(pick.keyword) || Breaks(pick.path)) continue;
        bytes += WideToUtf8(pick.keyword) + '\t' + WideToUtf8(pick.path) + '\n';
        ++count;
    }
    bytes += LastLine(count, bytes);
    return ReplaceFileWhole(file, bytes);
}
