// The key maps of the 双拼 schemes.
#include "fileindex/names/shuangpin_schemes.h"

#include <cstring>

namespace {

// How a scheme types a syllable without an initial.
enum class ZeroRule : uint8_t {
    kOOrOwn,   // "o" or the syllable's own first letter (a, e), then the final's key
    kOwn,      // its own first letter, then: itself again (a, o, e), its second letter
               // (ai, an ...; the final's key too) or the final's key (ang, eng)
    kO,        // "o", then the final's key
};

struct FinalKey {
    const char* final;
    const char* keys;  // the final's key; a second one also types it
};

struct SchemeMap {
    const char* name;
    char zh, ch, sh;
    ZeroRule zero;
    const FinalKey* finals;
};

// Finals written as the reading table writes them: "v" for "ü", and "u"
// for it after j, q, x and y ("ju" may also be typed "jv"). The single
// vowels a, o, e, i, u are typed with their own key unless listed.
constexpr FinalKey kMicrosoft[] = {
    {"ai", "l"},  {"ei", "z"},  {"ao", "k"},   {"ou", "b"},   {"an", "j"},   {"en", "f"},   {"ang", "h"},
    {"eng", "g"}, {"ong", "s"}, {"er", "r"},   {"ia", "w"},   {"ie", "x"},   {"iao", "c"},  {"iu", "q"},
    {"ian", "m"}, {"in", "n"},  {"iang", "d"}, {"ing", ";"},  {"iong", "s"}, {"ua", "w"},   {"uo", "o"},
    {"uai", "y"}, {"ui", "v"},  {"uan", "r"},  {"un", "p"},   {"uang", "d"}, {"ue", "tv"},  {"ve", "tv"},
    {"v", "y"},   {nullptr, nullptr}};
constexpr FinalKey kXiaohe[] = {
    {"ai", "d"},  {"ei", "w"},  {"ao", "c"},   {"ou", "z"},   {"an", "j"},   {"en", "f"},   {"ang", "h"},
    {"eng", "g"}, {"ong", "s"}, {"ia", "x"},   {"ie", "p"},   {"iao", "n"},  {"iu", "q"},   {"ian", "m"},
    {"in", "b"},  {"iang", "l"}, {"ing", "k"}, {"iong", "s"}, {"ua", "x"},   {"uo", "o"},   {"uai", "k"},
    {"ui", "v"},  {"uan", "r"}, {"un", "y"},   {"uang", "l"}, {"ue", "t"},   {"ve", "t"},   {"v", "v"},
    {nullptr, nullptr}};
constexpr FinalKey kZiranma[] = {
    {"ai", "l"},  {"ei", "z"},  {"ao", "k"},   {"ou", "b"},   {"an", "j"},   {"en", "f"},   {"ang", "h"},
    {"eng", "g"}, {"ong", "s"}, {"ia", "w"},   {"ie", "x"},   {"iao", "c"},  {"iu", "q"},   {"ian", "m"},
    {"in", "n"},  {"iang", "d"}, {"ing", "y"}, {"iong", "s"}, {"ua", "w"},   {"uo", "o"},   {"uai", "y"},
    {"ui", "v"},  {"uan", "r"}, {"un", "p"},   {"uang", "d"}, {"ue", "t"},   {"ve", "t"},   {"v", "v"},
    {nullptr, nullptr}};
constexpr FinalKey kSogou[] = {
    {"ai", "l"},  {"ei", "z"},  {"ao", "k"},   {"ou", "b"},   {"an", "j"},   {"en", "f"},   {"ang", "h"},
    {"eng", "g"}, {"ong", "s"}, {"er", "r"},   {"ia", "w"},   {"ie", "x"},   {"iao", "c"},  {"iu", "q"},
    {"ian", "m"}, {"in", "n"},  {"iang", "d"}, {"ing", ";"},  {"iong", "s"}, {"ua", "w"},   {"uo", "o"},
    {"uai", "y"}, {"ui", "v"},  {"uan", "r"},  {"un", "p"},   {"uang", "d"}, {"ue", "t"},   {"ve", "t"},
    {"v", "y"},   {nullptr, nullptr}};
constexpr FinalKey kAbc[] = {
    {"ai", "l"},  {"ei", "q"},  {"ao", "k"},   {"ou", "b"},   {"an", "j"},   {"en", "f"},   {"ang", "h"},
    {"eng", "g"}, {"ong", "s"}, {"er", "r"},   {"ia", "d"},   {"ie", "x"},   {"iao", "z"},  {"iu", "r"},
    {"ian", "w"}, {"in", "c"},  {"iang", "t"}, {"ing", "y"},  {"iong", "s"}, {"ua", "d"},   {"uo", "o"},
    {"uai", "c"}, {"ui", "m"},  {"uan", "p"},  {"un", "n"},   {"uang", "t"}, {"ue", "m"},   {"ve", "m"},
    {nullptr, nullptr}};
constexpr FinalKey kPyjj[] = {
    {"ai", "s"},  {"ei", "w"},  {"ao", "d"},   {"ou", "p"},   {"an", "f"},   {"en", "r"},   {"ang", "g"},
    {"eng", "t"}, {"ong", "y"}, {"er", "q"},   {"ia", "b"},   {"ie", "m"},   {"iao", "k"},  {"iu", "n"},
    {"ian", "j"}, {"in", "l"},  {"iang", "h"}, {"ing", "q"},  {"iong", "y"}, {"ua", "b"},   {"uo", "o"},
    {"uai", "x"}, {"ui", "v"},  {"uan", "c"},  {"un", "z"},   {"uang", "h"}, {"ue", "x"},   {"ve", "x"},
    {nullptr, nullptr}};

constexpr SchemeMap kSchemes[] = {
    {"", 0, 0, 0, ZeroRule::kO, nullptr},
    {"microsoft", 'v', 'i', 'u', ZeroRule::kOOrOwn, kMicrosoft},
    {"xiaohe", 'v', 'i', 'u', ZeroRule::kOwn, kXiaohe},
    {"ziranma", 'v', 'i', 'u', ZeroRule::kOwn, kZiranma},
    {"sogou", 'v', 'i', 'u', ZeroRule::kO, kSogou},
    {"abc", 'a', 'e', 'v', ZeroRule::kO, kAbc},
    {"pyjj", 'v', 'u', 'i', ZeroRule::kOOrOwn, kPyjj},
};

// The keys of a final: a single vowel is its own key unless the map says
// otherwise; an unknown final has none.
std::string_view KeysOf(const SchemeMap& map, std::string_view final) {
    for (const FinalKey* f = map.finals; f->final; ++f) {
        if (final == f->final) return f->keys;
    }
    if (final.size() == 1 && std::strchr("aoeiuv", final[0])) return final;
    return {};
}

void AddCodes(char first, std::string_view keys, std::vector<std::string>& codes) {
    for (char key : keys) codes.push_back(std::string{first, key});
}

void ZeroInitialCodes(const SchemeMap& map, std::string_view syllable, std::vector<std::string>& codes) {
    std::string_view keys = KeysOf(map, syllable);
    switch (map.zero) {
    case ZeroRule::kOOrOwn:
        AddCodes('o', keys, codes);
        if (syllable[0] != 'o') AddCodes(syllable[0], keys, codes);
        break;
    case ZeroRule::kOwn:
        if (syllable.size() == 1) {
            AddCodes(syllable[0], syllable, codes);
        } else if (syllable.size() == 2) {
            codes.push_back(std::string(syllable));
            if (keys != syllable.substr(1)) AddCodes(syllable[0], keys, codes);
        } else {
            AddCodes(syllable[0], keys, codes);
        }
        break;
    case ZeroRule::kO: AddCodes('o', keys, codes); break;
    }
}

}  // namespace

ShuangpinScheme ShuangpinSchemeNamed(std::string_view name) {
    for (size_t i = 1; i < sizeof(kSchemes) / sizeof(kSchemes[0]); ++i) {
        if (name == kSchemes[i].name) return static_cast<ShuangpinScheme>(i);
    }
    return ShuangpinScheme::kNone;
}

SyllableParts SplitSyllable(std::string_view syllable) {
    if (syllable.empty() || std::strchr("aoe", syllable[0])) return {{}, syllable};
    size_t n = syllable.size() >= 2 && syllable[1] == 'h' && std::strchr("zcs", syllable[0]) ? 2 : 1;
    return {syllable.substr(0, n), syllable.substr(n)};
}

void ShuangpinCodes(ShuangpinScheme scheme, std::string_view syllable, std::vector<std::string>& codes) {
    if (scheme == ShuangpinScheme::kNone || syllable.empty()) return;
    const SchemeMap& map = kSchemes[static_cast<size_t>(scheme)];
    SyllableParts parts = SplitSyllable(syllable);
    if (parts.initial.empty()) {
        ZeroInitialCodes(map, syllable, codes);
        return;
    }
    if (parts.final.empty()) return;
    char first = parts.initial.size() == 1 ? parts.initial[0]
                 : parts.initial[0] == 'z' ? map.zh
                 : parts.initial[0] == 'c' ? map.ch
                                           : map.sh;
    AddCodes(first, KeysOf(map, parts.final), codes);
    // After j, q, x and y a "u" is the "ü" whose key may type it too.
    if (parts.final[0] == 'u' && std::strchr("jqxy", first) && parts.final.size() == 1) AddCodes(first, KeysOf(map, "v"), codes);
}
