#pragma once
// 双拼 schemes: each syllable typed with two keys, one for its initial and
// one for its final, by the published key map of each scheme; syllables
// without an initial are typed as that scheme types them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ShuangpinScheme : uint8_t { kNone, kMicrosoft, kXiaohe, kZiranma, kSogou, kAbc, kPyjj };

// The value of the setting "shuangpin_scheme": "microsoft", "xiaohe",
// "ziranma", "sogou", "abc" or "pyjj"; anything else is kNone.
ShuangpinScheme ShuangpinSchemeNamed(std::string_view name);

// Appends the codes that type a syllable (toneless, "ü" written "v", as the
// reading table has it) in the scheme: one for most, two or three where the
// scheme lets a syllable without an initial be typed in more than one way,
// none for a syllable the scheme has no keys for (such as "ng").
void ShuangpinCodes(ShuangpinScheme scheme, std::string_view syllable, std::vector<std::string>& codes);

// The initial of a syllable ("zh", "b", "y", or empty when it has none)
// and the rest, its final.
struct SyllableParts {
    std::string_view initial;
    std::string_view final;
};
SyllableParts SplitSyllable(std::string_view syllable);
