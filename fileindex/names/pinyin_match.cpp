// The bit-parallel pinyin matcher.
#include "fileindex/names/pinyin_match.h"

#include <string>

#include "fileindex/names/pinyin_table.h"
#include "fileindex/names/word_match.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Allowed(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ' '; }

constexpr uint32_t kRelevantFirst = 0x3000;
constexpr uint32_t kRelevantEnd = 0x10000;

// Letters that also stand after the first letter of some syllable (the "h"
// of "zh", the "g" of "ng", finals): a keyword may hold them without any
// character beginning with them. Every other letter of a keyword begins
// the part some character consumes.
bool CanFollowInSyllable(char c) {
    static const std::vector<bool> following = [] {
        std::vector<bool> letters(128, false);
        for (size_t s = 0; s < SyllableCount(); ++s) {
            std::string_view text = SyllableText(static_cast<uint16_t>(s));
            for (size_t i = 1; i < text.size(); ++i) letters[static_cast<unsigned char>(text[i]) & 0x7F] = true;
        }
        letters['v'] = true;  // typed for the "u" after j, q, x and y
        return letters;
    }();
    return following[static_cast<unsigned char>(c) & 0x7F];
}

// Each class has one of 16 bits: the first letters of readings that are
// frequent have one to themselves or share it with another frequent one;
// the rare ones (a, o and e begin few syllables; i, u and v none), digits
// and separators share theirs with frequent ones.
uint16_t ClassOf(char c) {
    static const uint8_t kLetterBit[26] = {
        8,  // a
        4,  // b
        13, // c
        9,  // d
        10, // e
        6,  // f
        12, // g
        11, // h
        11, // i
        0,  // j
        6,  // k
        10, // l
        14, // m
        7,  // n
        9,  // o
        5,  // p
        15, // q
        5,  // r
        8,  // s
        7,  // t
        12, // u
        13, // v
        4,  // w
        1,  // x
        2,  // y
        3,  // z
    };
    constexpr uint16_t kDigitClass = 1u << 14;
    constexpr uint16_t kSeparatorClass = 1u << 15;
    c = Lower(c);
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(1u << kLetterBit[c - 'a']);
    if (c >= '0' && c <= '9') return kDigitClass;
    if (c == '.' || c == '-' || c == '_' || c == ' ') return kSeparatorClass;
    return 0;
}

// The keyword's letter against the syllable's letter at `at`. After j, q, x
// and y a written "u" is the "ü" that users type as "v".
bool SameLetter(char typed, std::string_view syllable, size_t at) {
    if (typed == syllable[at]) return true;
    if (typed != 'v' || syllable[at] != 'u' || at == 0) return false;
    char before = syllable[at - 1];
    return before == 'j' || before == 'q' || before == 'x' || before == 'y';
}

// The code point at `at` of UTF-8 text, moving `at` past it; a broken
// sequence gives a value that has no reading and never matches.
uint32_t NextCodePoint(std::string_view text, size_t& at) {
    uint32_t c = static_cast<unsigned char>(text[at++]);
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more == 0) return 0xFFFD;
    c &= 0x3Fu >> more;
    for (; more > 0; --more) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
    }
    return c;
}

// A character's bit in PresentLetters.
uint32_t PresentBit(char c) {
    c = Lower(c);
    if (c >= 'a' && c <= 'z') return 1u << (c - 'a');
    return c >= '0' && c <= '9' ? kDigitBit : kOtherBit;
}

// Where a spelling of a syllable stands in the keyword: `first` where its
// first letter does, `whole` where it is spelt out, `tail` where the rest of
// the keyword begins it.
struct SpellingMasks {
    uint64_t first = 0;
    uint64_t whole = 0;
    uint64_t tail = 0;
};

SpellingMasks MasksOf(std::string_view lowered, std::string_view text) {
    SpellingMasks masks;
    size_t m = lowered.size();
    for (size_t p = 0; p < m; ++p) {
        size_t n = 0;
        while (n < text.size() && p + n < m && SameLetter(lowered[p + n], text, n)) ++n;
        if (n >= 1) masks.first |= uint64_t{1} << p;
        if (n == text.size()) masks.whole |= uint64_t{1} << p;
        if (p + n == m) masks.tail |= uint64_t{1} << p;
    }
    return masks;
}

}  // namespace

// A spelling's letters after its first may stand inside a part of the
// keyword, and its first letter may begin one that reads as the syllable.
void PinyinKeyword::NoteSpelling(std::string_view text, std::string_view syllable) {
    for (size_t i = 1; i < text.size(); ++i) follows_[static_cast<unsigned char>(text[i]) & 0x7F] = true;
    char first = text[0];
    if (first >= 'a' && first <= 'z') begins_[first - 'a'] |= ClassOf(syllable[0]);
}

void PinyinKeyword::PrepareSyllable(size_t s, std::string_view lowered, std::vector<OtherSpelling>& spellings) {
    std::string_view text = SyllableText(static_cast<uint16_t>(s));
    SyllableMasks& masks = syllables_[s];
    SpellingMasks own = MasksOf(lowered, text);
    masks = SyllableMasks{own.first, own.whole, own.tail, static_cast<uint16_t>(text.size()), 0,
                          static_cast<uint32_t>(others_.size())};
    if (!spelling_.any()) return;
    spellings.clear();
    OtherSpellings(text, spelling_, spellings);
    for (const OtherSpelling& other : spellings) {
        SpellingMasks found = MasksOf(lowered, other.text);
        if (other.code) {
            // A code is typed whole, or its first key ends the keyword.
            found.tail &= found.first;
            found.first = 0;
        }
        masks.first |= found.first;
        masks.tail |= found.tail;
        if (found.whole == 0) continue;
        if (other.text.size() == masks.length) {
            masks.whole |= found.whole;
        } else {
            others_.push_back(OtherWhole{found.whole, static_cast<uint32_t>(other.text.size())});
            ++masks.otherCount;
        }
    }
}

bool PinyinKeyword::Prepare(std::string_view keyword, PinyinSpelling spelling) {
    length_ = 0;
    needed_ = 0;
    firstNeeded_ = 0;
    neededPresent_ = 0;
    firstPresent_ = 0;
    firstReading_ = 0;
    spansRuns_ = false;
    spelling_ = spelling;
    for (auto& mask : same_) mask = 0;
    syllables_.clear();
    others_.clear();
    bool letter = false;
    for (char c : keyword) {
        if (!Allowed(c) && !(c == ';' && spelling.scheme != ShuangpinScheme::kNone)) return false;
        letter = letter || IsLetter(c);
        spansRuns_ = spansRuns_ || c == '.' || c == '-' || c == '_' || c == ' ';
    }
    if (!letter || keyword.size() > static_cast<size_t>(kMaxLength)) return false;

    std::string lowered(keyword);
    for (char& c : lowered) c = Lower(c);
    size_t m = lowered.size();
    for (size_t p = 0; p < m; ++p) same_[static_cast<unsigned char>(lowered[p])] |= uint64_t{1} << p;

    for (int c = 0; c < 128; ++c) follows_[c] = CanFollowInSyllable(static_cast<char>(c));
    for (int c = 0; c < 26; ++c) begins_[c] = ClassOf(static_cast<char>('a' + c));
    syllables_.resize(SyllableCount());
    std::vector<OtherSpelling> spellings;
    for (size_t s = 0; s < syllables_.size(); ++s) {
        PrepareSyllable(s, lowered, spellings);
        if (!spelling_.any()) continue;
        std::string_view text = SyllableText(static_cast<uint16_t>(s));
        for (const OtherSpelling& other : spellings) NoteSpelling(other.text, text);
    }
    // A letter that stands inside no spelling begins a character's part;
    // where the part may read as syllables of several classes, no one of
    // them is needed.
    for (size_t p = 0; p < m; ++p) {
        char c = lowered[p];
        if (follows_[static_cast<unsigned char>(c) & 0x7F]) continue;
        uint16_t classes = IsLetter(c) ? begins_[c - 'a'] : ClassOf(c);
        if ((classes & (classes - 1)) != 0) continue;
        needed_ |= classes;
        neededPresent_ |= PresentBit(c);
    }
    firstNeeded_ = IsLetter(lowered[0]) ? begins_[lowered[0] - 'a'] : ClassOf(lowered[0]);
    firstPresent_ = PresentBit(lowered[0]);
    firstReading_ = IsLetter(lowered[0]) ? firstNeeded_ : 0;

    // Per reading set: 1 when it can take part in a match, 2 when it can begin one.
    std::vector<uint8_t> sets(ReadingSetCount());
    for (size_t set = 0; set < sets.size(); ++set) {
        SyllableSpan span = SyllablesOf(static_cast<int>(set));
        for (const uint16_t* s = span.begin; s != span.end; ++s) {
            const SyllableMasks& masks = syllables_[*s];
            uint64_t any = masks.first | masks.whole | masks.tail;
            for (uint32_t o = 0; o < masks.otherCount; ++o) any |= others_[masks.otherBegin + o].whole;
            if (any) sets[set] |= 1;
            if (any & 1u) sets[set] |= 2;
        }
    }
    relevant_.assign((kRelevantEnd - kRelevantFirst) / 64, 0);
    starting_.assign(relevant_.size(), 0);
    MarkCharacters(sets, kRelevantFirst, {&relevant_, &starting_});
    length_ = static_cast<int>(m);
    return true;
}

bool PinyinKeyword::Matches(std::string_view name, bool prefix) const {
    if (length_ == 0) return false;
    const uint64_t done = uint64_t{1} << length_;
    uint64_t state = 1;
    for (size_t at = 0; at < name.size();) {
        uint64_t next = 0;
        unsigned char byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            next = (state & same_[static_cast<unsigned char>(Lower(static_cast<char>(byte)))]) << 1;
            ++at;
        } else {
            uint32_t c = NextCodePoint(name, at);
            const std::vector<uint64_t>& bits = state == 1 ? starting_ : relevant_;
            bool skip = c >= kRelevantFirst && c < kRelevantEnd &&
                        !((bits[(c - kRelevantFirst) / 64] >> ((c - kRelevantFirst) % 64)) & 1u);
            int set = skip ? -1 : ReadingSetOf(c);
            if (set >= 0) {
                SyllableSpan span = SyllablesOf(set);
                for (const uint16_t* s = span.begin; s != span.end; ++s) {
                    const SyllableMasks& masks = syllables_[*s];
                    if (state & masks.tail) return true;
                    next |= (state & masks.first) << 1;
                    next |= (state & masks.whole) << masks.length;
                    for (uint32_t o = 0; o < masks.otherCount; ++o) {
                        const OtherWhole& other = others_[masks.otherBegin + o];
                        next |= (state & other.whole) << other.length;
                    }
                }
            }
        }
        if (next & done) return true;
        state = prefix ? next : next | 1u;
        if (state == 0) return false;
    }
    return false;
}

bool PinyinKeyword::MayMatchAcrossRuns(uint16_t readings, uint32_t present) const {
    if (readings == 0 || length_ == 0) return false;
    if (!(present & firstPresent_) && !(readings & firstReading_)) return false;
    // Readings begin with letters only: a missing digit or other character
    // turns the name away.
    for (uint32_t missing = neededPresent_ & ~present; missing; missing &= missing - 1) {
        int bit = __builtin_ctz(missing);
        if (bit >= 26 || !(readings & begins_[bit])) return false;
    }
    return true;
}

size_t PinyinKeyword::bytes() const {
    return sizeof(*this) + syllables_.capacity() * sizeof(SyllableMasks) + others_.capacity() * sizeof(OtherWhole) +
           (relevant_.capacity() + starting_.capacity()) * sizeof(uint64_t);
}

uint16_t RunReadingLetters(std::string_view name) {
    uint16_t all = 0;
    uint16_t run = 0;
    bool reading = false;
    for (size_t at = 0;;) {
        bool end = at == name.size();
        unsigned char byte = end ? 0 : static_cast<unsigned char>(name[at]);
        if (end || (byte < 0x80 && ClassOf(static_cast<char>(byte)) == 0) || byte == '.' || byte == '-' || byte == '_' ||
            byte == ' ') {
            if (reading) all |= run;
            if (end) return all;
            run = 0;
            reading = false;
            ++at;
        } else if (byte < 0x80) {
            run |= ClassOf(name[at++]);
        } else {
            SyllableSpan span = SyllablesOf(ReadingSetOf(NextCodePoint(name, at)));
            for (const uint16_t* s = span.begin; s != span.end; ++s) {
                reading = true;
                run |= ClassOf(SyllableText(*s)[0]);
            }
        }
    }
}

uint16_t ReadingLetters(std::string_view name) {
    uint16_t begin = 0;
    bool reading = false;
    for (size_t at = 0; at < name.size();) {
        if (static_cast<unsigned char>(name[at]) < 0x80) {
            begin |= ClassOf(name[at++]);
            continue;
        }
        SyllableSpan span = SyllablesOf(ReadingSetOf(NextCodePoint(name, at)));
        for (const uint16_t* s = span.begin; s != span.end; ++s) {
            reading = true;
            begin |= ClassOf(SyllableText(*s)[0]);
        }
    }
    return reading ? begin : 0;
}
