// Grading names against a keyword in every forgiving way.
#include "fileindex/names/fuzzy_keyword.h"

#include <algorithm>

#include "fileindex/names/like_pattern.h"

namespace {

// Splits on single spaces and drops empty pieces, so "a  b " gives "a" and "b", and a keyword of
// only spaces gives no words.
std::vector<std::string> SplitWords(const std::string& folded) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < folded.size()) {
        size_t end = folded.find(' ', at);
        if (end == std::string::npos) end = folded.size();
        if (end > at) words.push_back(folded.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Each turn clears the lowest set bit, so 0b1011 takes three turns.
int Popcount(uint32_t bits) {
    int n = 0;
    for (; bits; bits &= bits - 1) ++n;
    return n;
}

// The letters and digits a keyword needs: every other character may be
// matched by a wildcard or stand in a name's Chinese part.
uint32_t Needed(const std::string& word) { return PresentLetters(word) & ~kOtherBit; }

// The keyword read as pinyin, the scheme's codes among its spellings; and,
// when a 模糊音 pair is on, read once more with the pairs as well.
void PreparePinyin(std::string_view text, PinyinSpelling spelling, std::unique_ptr<PinyinKeyword>& pinyin,
                   std::unique_ptr<PinyinKeyword>& pairs) {
    pinyin = std::make_unique<PinyinKeyword>();
    // The plain reading uses the scheme with no pairs. The paired reading is made only when the
    // plain one prepared and some pair is on, so there is never a pairs reading without a plain
    // one.
    if (!pinyin->Prepare(text, PinyinSpelling{spelling.scheme, 0})) pinyin.reset();
    if (!pinyin || spelling.pairs == 0) return;
    pairs = std::make_unique<PinyinKeyword>();
    if (!pairs->Prepare(text, spelling)) pairs.reset();
}

}  // namespace

RowLetters LettersOf(std::string_view name) {
    // Per-name masks used to reject names quickly: the readings' letters, the folded present
    // letters, and the folded letters that start words.
    return RowLetters{RunReadingLetters(name), FoldLetters(PresentLetters(name)), FoldStarts(WordStartLetters(name))};
}

bool FuzzyKeyword::Prepare(std::string_view keyword, Modes modes) {
    // Every member is reset before the checks. A keyword that is rejected (empty, holding a zero
    // byte, or made only of spaces) therefore leaves no words of the previous keyword behind.
    modes_ = modes;
    whole_ = FoldAsciiCase(keyword);
    wildcard_ = HasLikeWildcard(whole_);
    pattern_ = "%" + whole_ + "%";
    wholePinyin_.reset();
    wholePairs_.reset();
    widestPinyin_ = nullptr;
    words_.clear();
    quick_.clear();
    forgiving_ = false;
    canSlip_ = false;
    scanned_ = 0;
    oneWordInitials_ = 0;
    oneWord_ = false;
    if (whole_.empty() || whole_.find('\0') != std::string::npos) return false;
    std::vector<std::string> words = SplitWords(whole_);
    if (words.empty()) return false;
    // Readings spelt across a space spell each word too: several words are
    // read one by one.
    if (modes.pinyin && words.size() == 1) PreparePinyin(keyword, modes.spelling, wholePinyin_, wholePairs_);
    widestPinyin_ = wholePairs_ ? wholePairs_.get() : wholePinyin_.get();
    for (const std::string& text : words) {
        Word word;
        word.folded = text;
        word.wildcard = HasLikeWildcard(text);
        word.pattern = "%" + text + "%";
        word.needed = Needed(text);
        // Initials and slips are prepared only for words without LIKE wildcards; a word with a
        // wildcard matches through LIKE alone.
        if (modes.initials && !word.wildcard) {
            word.initials.Prepare(text);
            word.slip.Prepare(text);
        }
        if (modes.pinyin && words.size() > 1) PreparePinyin(text, modes.spelling, word.pinyin, word.pairs);
        canSlip_ = canSlip_ || word.slip.valid();
        words_.push_back(std::move(word));
    }
    forgiving_ = words_.size() > 1 || wholePinyin_ || words_[0].initials.valid();
    oneWord_ = words_.size() == 1;
    for (Word& word : words_) {
        if (word.initials.valid()) word.starts = FoldStarts(word.initials.needed());
        // quick_ lines up with words_ index for index, holding each word's masks and its widest
        // reading for WordMayMatch.
        quick_.push_back(Quick{FoldLetters(word.needed), word.starts, word.pairs ? word.pairs.get() : word.pinyin.get()});
    }
    if (oneWord_) oneWordInitials_ = words_[0].starts;
    // Only for keywords of several words: marks those among the first 32 that have no wildcard and
    // at least three bytes. For "ab report x", only bit 1 is set.
    for (size_t w = 0; w < words_.size() && w < 32 && words_.size() > 1; ++w) {
        if (!words_[w].wildcard && words_[w].folded.size() >= 3) scanned_ |= 1u << w;
    }
    return true;
}

MatchGrade FuzzyKeyword::LiteralGradeOf(std::string_view name) const {
    // With wildcards, the keyword is used as a LIKE pattern. For "a_c", the name "abc" grades
    // kWhole, "abcd" grades kStart and "xabcd" grades kElsewhere.
    if (!wildcard_) return LiteralGrade(name, whole_);
    std::string folded = FoldAsciiCase(name);
    if (LikeMatches(whole_, folded)) return MatchGrade::kWhole;
    if (LikeMatches(whole_ + "%", folded)) return MatchGrade::kStart;
    return LikeMatches(pattern_, folded) ? MatchGrade::kElsewhere : MatchGrade::kNone;
}

bool FuzzyKeyword::InitialsMay(const Word& word, const RowLetters& letters) const {
    // A word without initials never passes. Otherwise, every start letter it needs must start some
    // word of the name.
    return word.starts != 0 && (word.starts & ~letters.startsFolded) == 0;
}

MatchGrade FuzzyKeyword::WordGrade(const Word& word, std::string_view name) const {
    // Tried in order (literal, initials, pinyin, paired pinyin); the first that fits gives the
    // grade.
    if (word.wildcard) return LikeMatches(word.pattern, FoldAsciiCase(name)) ? MatchGrade::kElsewhere : MatchGrade::kNone;
    MatchGrade grade = LiteralGrade(name, word.folded);
    if (grade != MatchGrade::kNone) return grade;
    if (word.initials.Matches(name)) return MatchGrade::kInitials;
    if (word.pinyin && word.pinyin->Matches(name, false)) return MatchGrade::kPinyin;
    if (word.pairs && word.pairs->Matches(name, false)) return MatchGrade::kPinyinPair;
    return MatchGrade::kNone;
}

MatchGrade FuzzyKeyword::Grade(std::string_view name) const {
    if (words_.empty()) return MatchGrade::kNone;
    MatchGrade literal = LiteralGradeOf(name);
    if (literal != MatchGrade::kNone) return literal;
    if (words_.size() == 1) {
        if (words_[0].initials.Matches(name)) return MatchGrade::kInitials;
        if (wholePinyin_ && wholePinyin_->Matches(name, false)) return MatchGrade::kPinyin;
        return wholePairs_ && wholePairs_->Matches(name, false) ? MatchGrade::kPinyinPair : MatchGrade::kNone;
    }
    // Every word in any way; the name as a whole ranks as the worst of them
    // and never above a name that holds the keyword as typed.
    MatchGrade worst = MatchGrade::kElsewhere;
    for (const Word& word : words_) {
        MatchGrade grade = WordGrade(word, name);
        if (grade == MatchGrade::kNone) return grade;
        worst = std::max(worst, grade);
    }
    return worst;
}

bool FuzzyKeyword::WordMatches(const Word& word, std::string_view name, const RowLetters& letters, bool held) const {
    if (word.wildcard) return WordGrade(word, name) != MatchGrade::kNone;
    // The literal test runs only for a held word whose needed letters are all present. Readings go
    // through the widest keyword, behind its MayMatch mask check.
    if (held && (word.needed & ~letters.present()) == 0 && LiteralGrade(name, word.folded) != MatchGrade::kNone)
        return true;
    if (InitialsMay(word, letters) && word.initials.Matches(name)) return true;
    const PinyinKeyword* pinyin = word.pairs ? word.pairs.get() : word.pinyin.get();
    return pinyin && pinyin->MayMatch(letters.readings, letters.present()) && pinyin->Matches(name, false);
}

bool FuzzyKeyword::MatchesOtherwise(std::string_view name, const RowLetters& letters, uint32_t held) const {
    if (words_.empty()) return false;
    // With one word, the literal match is not tried here. The widest reading is tried first, then
    // the initials, each behind its mask check. Words past the 32 bits of `held` count as held.
    if (words_.size() == 1) {
        if (widestPinyin_ && widestPinyin_->MayMatch(letters.readings, letters.present()) &&
            widestPinyin_->Matches(name, false))
            return true;
        return InitialsMay(words_[0], letters) && words_[0].initials.Matches(name);
    }
    for (size_t w = 0; w < words_.size(); ++w) {
        if (!WordMatches(words_[w], name, letters, w >= 32 || (held >> w & 1))) return false;
    }
    return true;
}

// Works from the row's masks alone. At most one word may fall short, only by one needed letter,
// and only if it has a slip. With "invoice draft" and a name lacking only 'f', the name passes if
// "invoice" passes whole.
bool FuzzyKeyword::MaySlip(const RowLetters& letters, uint32_t held) const {
    if (!canSlip_) return false;
    // A changed or missing character takes at most one of the needed
    // letters away; every other word must be there in full.
    bool slipped = false;
    for (size_t w = 0; w < words_.size(); ++w) {
        const Word& word = words_[w];
        bool whole = WordMayMatch(quick_[w], letters, letters.present(), w >= 32 || (held >> w & 1));
        if (whole) continue;
        if (slipped || !word.slip.valid() || Popcount(word.needed & ~letters.present()) > 1) return false;
        slipped = true;
    }
    return true;
}

bool FuzzyKeyword::Slips(std::string_view name) const {
    // True only when exactly one word needed its slip. A single word is always tried by its slip.
    // With several words, those that match in any way are skipped, so a name that matches every
    // word outright gives false.
    bool slipped = false;
    for (const Word& word : words_) {
        if (words_.size() > 1 && WordGrade(word, name) != MatchGrade::kNone) continue;
        if (slipped || !word.slip.Matches(name)) return false;
        slipped = true;
    }
    return slipped;
}
