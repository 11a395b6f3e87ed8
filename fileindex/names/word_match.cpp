// Word boundaries, literal grades, initials and one-slip matching of a name.
#include "fileindex/names/word_match.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAlnum(char c) { return IsDigit(c) || IsSmall(c) || IsCapital(c); }
char Lower(char c) { return IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `key` (folded) stands at `at` of the name, ignoring ASCII case.
bool HoldsAt(std::string_view name, size_t at, std::string_view key) {
    if (name.size() - at < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (Lower(name[at + i]) != key[i]) return false;
    }
    return true;
}

// The next word start after `at`, or npos.
size_t NextWord(std::string_view name, size_t at) {
    for (++at; at < name.size(); ++at) {
        if (IsWordStart(name, at)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

bool IsWordStart(std::string_view name, size_t at) {
    char c = name[at];
    if (!IsAlnum(c)) return false;
    if (at == 0) return true;
    char before = name[at - 1];
    if (!IsAlnum(before)) return true;
    if (IsDigit(c) != IsDigit(before)) return true;
    return IsCapital(c) && IsSmall(before);
}

uint32_t PresentLetters(std::string_view name) {
    uint32_t bits = 0;
    for (char c : name) {
        char l = Lower(c);
        if (IsSmall(l)) bits |= 1u << (l - 'a');
        else if (IsDigit(l)) bits |= kDigitBit;
        else bits |= kOtherBit;
    }
    return bits;
}

uint32_t WordStartLetters(std::string_view name) {
    uint32_t bits = 0;
    for (size_t at = 0; at < name.size(); ++at) {
        if (!IsWordStart(name, at)) continue;
        char l = Lower(name[at]);
        bits |= IsDigit(l) ? kDigitBit : 1u << (l - 'a');
    }
    return bits;
}

MatchGrade LiteralGrade(std::string_view name, std::string_view key) {
    if (key.empty() || key.size() > name.size()) return MatchGrade::kNone;
    size_t dot = name.rfind('.');
    size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    if ((stem == key.size() || name.size() == key.size()) && HoldsAt(name, 0, key)) return MatchGrade::kWhole;
    if (HoldsAt(name, 0, key)) return MatchGrade::kStart;
    MatchGrade grade = MatchGrade::kNone;
    for (size_t at = 1; at + key.size() <= name.size(); ++at) {
        if (!HoldsAt(name, at, key)) continue;
        if (IsWordStart(name, at)) return MatchGrade::kWordStart;
        grade = MatchGrade::kElsewhere;
    }
    return grade;
}

bool Initials::Prepare(std::string_view keyword) {
    parts_.clear();
    needed_ = 0;
    bool letter = false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char c = keyword[i];
        if (!IsAlnum(c)) {
            parts_.clear();
            return false;
        }
        if (IsDigit(c) && i > 0 && IsDigit(keyword[i - 1])) {
            parts_.back() += c;
            continue;
        }
        letter = letter || !IsDigit(c);
        parts_.emplace_back(1, Lower(c));
    }
    if (parts_.size() < 2 || !letter) parts_.clear();
    for (const std::string& p : parts_) needed_ |= IsDigit(p[0]) ? kDigitBit : 1u << (p[0] - 'a');
    return valid();
}

bool Initials::Matches(std::string_view name) const {
    if (parts_.empty()) return false;
    for (size_t first = 0; first < name.size(); first = NextWord(name, first)) {
        if (first == std::string_view::npos) return false;
        if (!IsWordStart(name, first)) continue;
        size_t at = first;
        size_t part = 0;
        for (; part < parts_.size() && at != std::string_view::npos; ++part, at = NextWord(name, at)) {
            const std::string& p = parts_[part];
            if (IsDigit(p[0]) ? !(IsDigit(name[at]) && HoldsAt(name, at, p)) : Lower(name[at]) != p[0]) break;
        }
        if (part == parts_.size()) return true;
    }
    return false;
}

bool OneSlip::Prepare(std::string_view keyword) {
    length_ = 0;
    for (auto& mask : same_) mask = 0;
    int letters = 0;
    for (char c : keyword) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (IsSmall(Lower(c))) ++letters;
    }
    if (letters < 4 || keyword.size() > 63) return false;
    for (size_t p = 0; p < keyword.size(); ++p) same_[static_cast<unsigned char>(Lower(keyword[p]))] |= uint64_t{1} << p;
    length_ = static_cast<int>(keyword.size());
    return true;
}

// Shift-and with a second state for the one edit: r0 holds the keyword's
// prefixes that end at this byte exactly, r1 those that end here after one
// edit, and swap the prefixes whose next two characters may arrive swapped.
bool OneSlip::Matches(std::string_view name) const {
    if (length_ == 0) return false;
    const uint64_t last = uint64_t{1} << (length_ - 1);
    uint64_t r0 = 0;
    uint64_t r1 = 1;  // the first character missing
    uint64_t swap = 0;
    for (char c : name) {
        uint64_t b = same_[static_cast<unsigned char>(Lower(c))];
        uint64_t n0 = ((r0 << 1) | 1) & b;
        uint64_t n1 = (((r1 << 1) | 1) & b)  // an edit earlier on
                      | r0                   // this character added
                      | ((r0 << 1) | 1)      // this character changed
                      | (n0 << 1)            // the keyword's next character missing
                      | ((swap & b) << 1);   // two neighbours swapped
        swap = ((r0 << 1) | 1) & (b >> 1);
        r0 = n0;
        r1 = n1;
        if ((r0 | r1) & last) return true;
    }
    return false;
}
