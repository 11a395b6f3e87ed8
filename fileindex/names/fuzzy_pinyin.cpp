// The 模糊音 pairs and the spellings they allow.
#include "fileindex/names/fuzzy_pinyin.h"

#include "fileindex/names/shuangpin_schemes.h"

namespace {

struct Pair {
    const char* one;
    const char* other;
};

// The two sides of each pair, in the order of kFuzzyPairNames: the first
// six are initials, the rest finals.
constexpr Pair kPairs[] = {{"z", "zh"}, {"c", "ch"}, {"s", "sh"},   {"n", "l"},     {"f", "h"},    {"r", "l"},
                           {"an", "ang"}, {"en", "eng"}, {"in", "ing"}, {"ian", "iang"}, {"uan", "uang"}};
constexpr int kInitialPairs = 6;

// The part itself first, then every partner the switched-on pairs give it.
std::vector<std::string_view> Partners(std::string_view part, FuzzyPairs pairs, int from, int to) {
    std::vector<std::string_view> all{part};
    for (int i = from; i < to; ++i) {
        if (!(pairs >> i & 1u)) continue;
        if (part == kPairs[i].one) all.push_back(kPairs[i].other);
        if (part == kPairs[i].other) all.push_back(kPairs[i].one);
    }
    return all;
}

}  // namespace

FuzzyPairs FuzzyPairsNamed(std::string_view setting) {
    FuzzyPairs pairs = 0;
    size_t at = 0;
    while (at <= setting.size()) {
        size_t end = setting.find('|', at);
        if (end == std::string_view::npos) end = setting.size();
        std::string_view name = setting.substr(at, end - at);
        for (int i = 0; i < kFuzzyPairCount; ++i) {
            if (name == kFuzzyPairNames[i]) pairs |= static_cast<FuzzyPairs>(1u << i);
        }
        at = end + 1;
    }
    return pairs;
}

void FuzzyVariants(std::string_view syllable, FuzzyPairs pairs, std::vector<std::string>& variants) {
    if (pairs == 0) return;
    SyllableParts parts = SplitSyllable(syllable);
    // An initial is swapped only before a vowel: "ng" keeps its "n".
    bool vowel = !parts.final.empty() && std::string_view("aoeiuv").find(parts.final[0]) != std::string_view::npos;
    std::vector<std::string_view> initials =
        parts.initial.empty() || !vowel ? std::vector<std::string_view>{parts.initial}
                                        : Partners(parts.initial, pairs, 0, kInitialPairs);
    std::vector<std::string_view> finals = Partners(parts.final, pairs, kInitialPairs, kFuzzyPairCount);
    for (std::string_view initial : initials) {
        for (std::string_view final : finals) {
            if (initial == parts.initial && final == parts.final) continue;
            variants.push_back(std::string(initial) + std::string(final));
        }
    }
}
