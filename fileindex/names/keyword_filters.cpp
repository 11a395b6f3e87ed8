// Parsing the filter words of a keyword and testing rows against them.

#include "fileindex/names/keyword_filters.h"

#include "fileindex/names/like_pattern.h"

#include <algorithm>

namespace {

constexpr std::string_view kExtPrefix = "ext:";
constexpr std::string_view kStarDot = "*.";

// An extension as typed after "ext:" or "*.", or between semicolons; a
// leading dot is allowed. Empty, or holding a character that no extension
// holds, it is no extension.
bool TakeExtension(std::string_view part, std::vector<std::string>& out) {
    if (!part.empty() && part.front() == '.') part.remove_prefix(1);
    if (part.empty()) return false;
    for (char c : part) {
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || c == '\0')
            return false;
    }
    out.push_back("." + std::string(part));
    return true;
}

// "pdf;docx" into its extensions, empty parts passed over ("pdf;" while
// the next is typed); at least one, and all of them proper, or the word is
// no filter.
bool TakeExtensionList(std::string_view list, std::vector<std::string>& out) {
    std::vector<std::string> found;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view part = list.substr(start, end - start);
        if (!part.empty() && !TakeExtension(part, found)) return false;
        start = end + 1;
    }
    if (found.empty()) return false;
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

bool StartsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

KeywordFilters KeywordFilters::Parse(std::string_view keyword) {
    KeywordFilters f;
    const std::string folded = FoldAsciiCase(keyword);
    std::string_view rest = folded;
    while (!rest.empty()) {
        size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        size_t end = rest.find(' ');
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        bool filter = false;
        if (f.extensions_.size() < kMostExtensions) {
            std::vector<std::string> found;
            if (StartsWith(word, kExtPrefix)) filter = TakeExtensionList(word.substr(kExtPrefix.size()), found);
            else if (StartsWith(word, kStarDot)) filter = TakeExtensionList(word.substr(kStarDot.size()), found);
            if (filter) {
                for (std::string& e : found) {
                    if (f.extensions_.size() < kMostExtensions) f.extensions_.push_back(std::move(e));
                }
            }
        }
        if (!filter && word.find('\\') != std::string_view::npos && f.pathWords_.size() < kMostPathWords) {
            f.pathWords_.emplace_back(word);
            filter = true;
        }
        if (filter) continue;
        if (!f.words_.empty()) f.words_ += ' ';
        f.words_.append(word.data(), word.size());
    }
    for (const std::string& word : f.pathWords_) {
        bool drive = word.size() >= 2 && word[0] >= 'a' && word[0] <= 'z' && word[1] == ':';
        if (!drive) {
            f.anchoredBytes_ = 0;
            break;
        }
        f.anchoredBytes_ = std::max(f.anchoredBytes_, word.size());
    }
    return f;
}

bool KeywordFilters::KeepsExtension(std::string_view name) const {
    if (extensions_.empty()) return true;
    for (const std::string& e : extensions_) {
        if (name.size() > e.size() && EndsWith(name, e)) return true;
    }
    return false;
}

// A path word lies in the folder, or it reaches into the name: then the
// folder ends with all of it up to its last backslash (a name holds none).
uint32_t KeywordFilters::FolderVerdict(std::string_view folder) const {
    uint32_t verdict = 0;
    for (size_t w = 0; w < pathWords_.size(); ++w) {
        std::string_view word = pathWords_[w];
        if (folder.find(word) != std::string_view::npos) continue;
        size_t cut = word.rfind('\\') + 1;
        if (cut == word.size() || !EndsWith(folder, word.substr(0, cut))) return kNoName;
        verdict |= 1u << w;
    }
    return verdict;
}

bool KeywordFilters::NameKept(uint32_t verdict, std::string_view name) const {
    if (verdict & kNoName) return false;
    for (size_t w = 0; verdict != 0; ++w, verdict >>= 1) {
        if (!(verdict & 1)) continue;
        std::string_view word = pathWords_[w];
        if (!StartsWith(name, word.substr(word.rfind('\\') + 1))) return false;
    }
    return true;
}

bool KeywordFilters::KeepsPath(std::string_view path) const {
    for (const std::string& word : pathWords_) {
        if (path.find(word) == std::string_view::npos) return false;
    }
    return true;
}
