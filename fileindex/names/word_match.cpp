// Word boundaries, literal grades, initials and one-slip matching of a name.
#include "fileindex/names/word_match.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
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

// The kind of a byte: 0 for one that is no ASCII letter or digit, 1 for a
// digit, 2 for a small letter, 3 for a capital.
struct ByteKinds {
    uint8_t of[256];
};

constexpr ByteKinds MakeByteKinds() {
    ByteKinds kinds{};
    for (int c = 0; c < 256; ++c) {
        char b = static_cast<char>(c);
        kinds.of[c] = IsDigit(b) ? 1 : IsSmall(b) ? 2 : IsCapital(b) ? 3 : 0;
    }
    return kinds;
}

constexpr ByteKinds kByteKinds = MakeByteKinds();

uint8_t KindOf(char c) { return kByteKinds.of[static_cast<unsigned char>(c)]; }

// Whether a byte of `kind` after one of kind `before` begins a word: a
// letter or digit after anything else, where letters and digits meet, a
// capital after a small letter. Bit before * 4 + kind.
constexpr uint16_t kWordStarts = 0b0010'1010'1100'1110;

bool StartsWord(uint8_t before, uint8_t kind) { return kWordStarts >> (before * 4 + kind) & 1; }

}  // namespace

bool IsWordStart(std::string_view name, size_t at) {
    return StartsWord(at == 0 ? 0 : KindOf(name[at - 1]), KindOf(name[at]));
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
    if (parts_.size() < 2 || parts_.size() > 63 || !letter) parts_.clear();
    for (auto& mask : letterParts_) mask = 0;
    digitParts_ = 0;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const std::string& p = parts_[i];
        needed_ |= IsDigit(p[0]) ? kDigitBit : 1u << (p[0] - 'a');
        (IsDigit(p[0]) ? digitParts_ : letterParts_[p[0] - 'a']) |= uint64_t{1} << i;
    }
    return valid();
}

// Bit i of the state: parts 0 to i stand at consecutive words, part i at
// the word begun last.
bool Initials::Matches(std::string_view name) const {
    if (parts_.empty()) return false;
    const uint64_t last = uint64_t{1} << (parts_.size() - 1);
    uint64_t state = 0;
    // IsWordStart, the kind of the byte before carried along.
    uint8_t before = 0;
    for (size_t at = 0; at < name.size(); ++at) {
        uint8_t kind = KindOf(name[at]);
        bool start = StartsWord(before, kind);
        before = kind;
        if (!start) continue;
        char c = Lower(name[at]);
        uint64_t fits = 0;
        if (IsDigit(c)) {
            for (uint64_t rest = digitParts_; rest != 0; rest &= rest - 1) {
                int part = __builtin_ctzll(rest);
                if (HoldsAt(name, at, parts_[static_cast<size_t>(part)])) fits |= uint64_t{1} << part;
            }
        } else {
            fits = letterParts_[c - 'a'];
        }
        state = ((state << 1) | 1) & fits;
        if (state & last) return true;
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
