#pragma once
// The filter words of a keyword, apart from the words that match names:
// "ext:pdf;docx" and "*.pdf" keep those extensions, a word holding a
// backslash keeps the paths that hold it. Everything is UTF-8, folded as
// LIKE compares, as the names in memory are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class KeywordFilters {
public:
    // Bounds a hostile keyword's cost per row: further filter words are
    // matched as name words.
    static constexpr size_t kMostExtensions = 32;
    static constexpr size_t kMostPathWords = 8;

    // Splits `keyword` at its spaces. A word that is no proper filter (such
    // as "ext:" or "*.") is a name word as typed.
    static KeywordFilters Parse(std::string_view keyword);

    // True when no word is a filter.
    bool empty() const { return extensions_.empty() && pathWords_.empty(); }
    // The other words, folded, one space apart.
    const std::string& words() const { return words_; }
    const std::vector<std::string>& extensions() const { return extensions_; }  // each with its dot
    const std::vector<std::string>& pathWords() const { return pathWords_; }

    // Whether a name (folded) has one of the extensions, or there are none.
    bool KeepsExtension(std::string_view name) const;

    // What a folder's text (folded, ending in a backslash) says of the
    // names in it: kNoName, or the path words that hold only when the name
    // begins with what follows their last backslash, one bit a word (0:
    // every name there is kept).
    static constexpr uint32_t kNoName = 0x80000000u;
    uint32_t FolderVerdict(std::string_view folder) const;
    // A name in a folder of that verdict.
    bool NameKept(uint32_t verdict, std::string_view name) const;
    // A row kept under a whole path of its own, not a folder and a name.
    bool KeepsPath(std::string_view path) const;
    // Every path word begins with a drive ("d:\\", "d:\\work"): a colon
    // comes in no path but after its drive letter, so they match only at
    // the start, and only the first `anchoredBytes` of a path matter.
    bool anchored() const { return anchoredBytes_ > 0; }
    size_t anchoredBytes() const { return anchoredBytes_; }

private:
    std::string words_;
    std::vector<std::string> extensions_;
    std::vector<std::string> pathWords_;
    size_t anchoredBytes_ = 0;
};
