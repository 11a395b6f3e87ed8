#include "fileindex/names/like_pattern.h"

#include <cstdint>

namespace {

// The payload bits of a UTF-8 lead byte (0xC0 and above).
uint32_t LeadBits(uint32_t lead) {
    if (lead < 0xE0) return lead & 0x1F;
    if (lead < 0xF0) return lead & 0x0F;
    if (lead < 0xF8) return lead & 0x07;
    if (lead < 0xFC) return lead & 0x03;
    if (lead < 0xFE) return lead & 0x01;
    return 0;
}

// The character at `at`, read as SQLite reads UTF-8: a lead byte takes every
// continuation byte after it, a stray byte stands alone, and what decodes to
// no proper character compares as U+FFFD.
uint32_t ReadChar(std::string_view text, size_t& at) {
    uint32_t c = static_cast<unsigned char>(text[at++]);
    if (c < 0xC0) return c;
    c = LeadBits(c);
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        c = (c << 6) + (0x3F & static_cast<unsigned char>(text[at++]));
    }
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    return c;
}

}  // namespace

std::string FoldAsciiCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool HasLikeWildcard(std::string_view pattern) { return pattern.find_first_of("%_") != std::string_view::npos; }

// Wildcard matching with one back-tracking point: after a "%", a failed
// match resumes one character further along the text. Linear in the text for
// every "%" and never recursive, so no pattern can make it explode.
bool LikeMatches(std::string_view pattern, std::string_view text) {
    size_t p = 0;
    size_t t = 0;
    size_t starP = std::string_view::npos;
    size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            size_t pn = p;
            size_t tn = t;
            uint32_t want = ReadChar(pattern, pn);
            uint32_t have = ReadChar(text, tn);
            if (want == '_' || want == have) {
                p = pn;
                t = tn;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        p = starP;
        ReadChar(text, starT);
        t = starT;
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    return p == pattern.size();
}
