#pragma once
// 模糊音: pairs of initials or finals that a user's dialect does not tell
// apart, so that either one typed finds the other.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One bit a pair, in the order of kFuzzyPairNames.
using FuzzyPairs = uint16_t;
constexpr const char* kFuzzyPairNames[] = {"z=zh", "c=ch", "s=sh",   "n=l",    "f=h",     "r=l",
                                           "an=ang", "en=eng", "in=ing", "ian=iang", "uan=uang"};
constexpr int kFuzzyPairCount = sizeof(kFuzzyPairNames) / sizeof(kFuzzyPairNames[0]);

// The value of the setting "fuzzy_pinyin": pairs separated by "|"; unknown
// pairs and empty parts are passed over.
FuzzyPairs FuzzyPairsNamed(std::string_view setting);

// Appends the other spellings of a syllable that the pairs allow: its
// initial, its final or both replaced by their partners. The syllable
// itself is not among them.
void FuzzyVariants(std::string_view syllable, FuzzyPairs pairs, std::vector<std::string>& variants);
