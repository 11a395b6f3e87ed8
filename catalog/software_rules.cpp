#include "catalog/software_rules.h"

#include <vector>

#include "catalog/json_path_map.h"
#include "catalog/path_parts.h"
#include "catalog/software_sources.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/pinyin_match.h"
#include "infra/data_folder.h"

namespace {

using Hold = std::lock_guard<std::mutex>;

void LoadRuleFile(const wchar_t* name, const JsonPathVisitor& visit) {
    LoadJsonPaths(DataFolderPath() + name, visit);
}

// A relation's key is its path without the leading dot (a byte of its own),
// cut at the last bracket of its 936 text, folded.
std::wstring RelationKey(std::string_view path) {
    std::wstring key = GbkToWide(path.substr(path.empty() ? 0 : 1));
    size_t bracket = key.rfind(L'[');
    if (bracket != std::wstring::npos) key.resize(bracket);
    LowerKeepWideInPlace(key);
    return key;
}

bool IsAsciiWithoutBracket(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '[') return false;
    }
    return true;
}

// The bytes up to and including the last '[' when that bracket is a
// character of its own in well-formed 936 text and only ASCII follows it:
// paths that share these bytes share their key. Empty when the key depends on
// the whole path (a bracket byte can also be the trail byte of a character).
std::string_view RelationStem(std::string_view path) {
    const size_t bracket = path.rfind('[');
    if (bracket == std::string_view::npos || !IsAsciiWithoutBracket(path.substr(bracket + 1))) return {};
    size_t i = 0;
    while (i < bracket) {
        const unsigned char lead = static_cast<unsigned char>(path[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF) return {};
        const unsigned char trail = static_cast<unsigned char>(path[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return {};
        i += 2;
    }
    return i == bracket ? path.substr(0, bracket + 1) : std::string_view();
}

bool ContinuesStem(std::string_view path, std::string_view stem) {
    return !stem.empty() && path.size() >= stem.size() && path.compare(0, stem.size(), stem) == 0 &&
           IsAsciiWithoutBracket(path.substr(stem.size()));
}

bool IsAscii(wchar_t c) { return c <= 0x7F; }

bool ContainsCommonInstallerWord(const std::wstring& word) {
    for (const wchar_t* common : {L"setup", L"update", L"unins", L"platform"}) {
        if (word.find(common) != std::wstring::npos) return true;
    }
    return false;
}

}  // namespace

CSoftwareRules& CSoftwareRules::Instance() {
    static CSoftwareRules rules;
    return rules;
}

int CSoftwareRules::LoadRelations() {
    Hold hold(lock_);
    LoadRelationsLocked();
    return 0;
}

int CSoftwareRules::LoadDescriptions() {
    Hold hold(lock_);
    LoadDescriptionsLocked();
    return 0;
}

int CSoftwareRules::LoadNoUseWords() {
    Hold hold(lock_);
    LoadNoUseWordsLocked();
    return 0;
}

int CSoftwareRules::LoadExcludePaths() {
    Hold hold(lock_);
    LoadExcludePathsLocked();
    return 0;
}

int CSoftwareRules::LoadLaunchedNames() {
    Hold hold(lock_);
    std::vector<std::wstring> programs;
    ReadLaunchedPrograms(programs);
    for (const std::wstring& program : programs) launchedNames_.insert(PathStem(LowerKeepWide(program)));
    return 0;
}

void CSoftwareRules::ReloadRules() {
    Hold hold(lock_);
    LoadRelationsLocked();
    LoadDescriptionsLocked();
    LoadNoUseWordsLocked();
    LoadExcludePathsLocked();
}

// Texts of "rule.json" are code page 936 bytes: a word written as a \u escape
// arrives as UTF-8 and would never match what the user types. Paths arrive
// in order, so the names of one word come together: the word is converted
// once, and a full word converts no more names.
void CSoftwareRules::LoadRelationsLocked() {
    std::string stem;
    auto names = relations_.end();
    LoadRuleFile(L"rule.json", [&](std::string_view path, std::string_view value) {
        if (names == relations_.end() || !ContinuesStem(path, stem)) {
            // Keys mostly arrive in order too: right after the last one is the first place to look.
            names = relations_.try_emplace(names, RelationKey(path));
            stem.assign(RelationStem(path));
        }
        if (names->second.size() >= kMaxNamesPerRelationKey) return;
        std::wstring name = GbkToWide(value);
        LowerKeepWideInPlace(name);
        if (names->second.insert(std::move(name)).second) ++relationCount_;
    });
}

// Folding happens after the conversion: folding the 936 bytes first would
// also change trail bytes that happen to lie in A-Z.
void CSoftwareRules::LoadDescriptionsLocked() {
    LoadRuleFile(L"exedes.json", [this](std::string_view path, std::string_view value) {
        std::wstring key = LowerKeepWide(GbkToWide(path.substr(path.empty() ? 0 : 1)));
        descriptions_.emplace(key, Utf8ToWide(value));
    });
}

void CSoftwareRules::LoadNoUseWordsLocked() {
    LoadRuleFile(L"nouse.json", [this](std::string_view, std::string_view value) {
        std::wstring word = Utf8ToWide(value);
        if (ContainsCommonInstallerWord(word))
            noUseWords_.push_front(word);
        else
            noUseWords_.push_back(word);
    });
    noUseWords_.push_back(L"卸载");
}

void CSoftwareRules::LoadExcludePathsLocked() {
    excludedPaths_.clear();
    LoadRuleFile(L"excludepath.json", [this](std::string_view, std::string_view value) {
        excludedPaths_.insert(LowerKeepWide(GbkToWide(value)));
    });
}

bool CSoftwareRules::IsNoUse(const std::wstring& text) {
    Hold hold(lock_);
    for (const std::wstring& word : noUseWords_) {
        if (text.find(word) != std::wstring::npos) return true;
    }
    return false;
}

bool CSoftwareRules::IsLaunched(const std::wstring& name) {
    Hold hold(lock_);
    return launchedNames_.count(name) != 0;
}

bool CSoftwareRules::IsExcludedPath(const std::wstring& path) {
    Hold hold(lock_);
    const std::wstring folded = LowerKeepWide(path);
    for (const std::wstring& pattern : excludedPaths_) {
        if (MatchPathPattern(folded, pattern)) return true;
    }
    return false;
}

std::wstring CSoftwareRules::Describe(const std::wstring& name) {
    Hold hold(lock_);
    auto it = descriptions_.find(name);
    return it == descriptions_.end() ? name : it->second;
}

void CSoftwareRules::ExpandKeyword(const std::wstring& keyword, std::set<std::wstring>& names) {
    Hold hold(lock_);
    if (keyword.size() == 1 && IsAscii(keyword[0])) {
        names.insert(keyword);
        return;
    }
    const bool prefix = keyword.size() == 2 && IsAscii(keyword[0]) && IsAscii(keyword[1]);
    std::set<std::wstring> related;
    for (auto it = prefix ? relations_.lower_bound(keyword) : relations_.begin(); it != relations_.end(); ++it) {
        const std::wstring& key = it->first;
        if (prefix && key.compare(0, keyword.size(), keyword) != 0) break;  // sorted: past the last prefix match
        if (!prefix && key.find(keyword) == std::wstring::npos) continue;
        for (const std::wstring& name : it->second) {
            if (related.size() == kMaxExpandedNames) break;
            related.insert(name);
        }
        if (related.size() == kMaxExpandedNames) break;
    }
    names.insert(related.begin(), related.end());
    names.insert(keyword);
}

void CSoftwareRules::ExpandKeywordByPinyin(const std::wstring& keyword, std::set<std::wstring>& names,
                                           PinyinSpelling spelling) {
    if (keyword.size() < 2) return;
    PinyinKeyword pinyin;
    if (!pinyin.Prepare(WideToUtf8(keyword), spelling)) return;
    const bool prefix = keyword.size() == 2;
    Hold hold(lock_);
    for (const auto& [key, related] : relations_) {
        if (!pinyin.Matches(WideToUtf8(key), prefix)) continue;
        for (const std::wstring& name : related) {
            if (names.size() == kMaxExpandedNames) return;
            names.insert(name);
        }
    }
}

void CSoftwareRules::ExpandKeywordForgiving(const std::wstring& keyword, bool pinyin, bool fuzzy, bool slips,
                                            std::map<std::wstring, MatchGrade>& names) {
    FuzzyKeyword forgiving;
    if (!forgiving.Prepare(WideToUtf8(keyword), FuzzyKeyword::Modes{pinyin, fuzzy})) return;
    if (slips ? !forgiving.canSlip() : !forgiving.forgiving()) return;
    Hold hold(lock_);
    for (const auto& [key, related] : relations_) {
        std::string text = WideToUtf8(key);
        if (forgiving.LiteralGradeOf(text) != MatchGrade::kNone) continue;
        MatchGrade grade = slips ? (forgiving.Slips(text) ? MatchGrade::kSlip : MatchGrade::kNone) : forgiving.Grade(text);
        if (grade == MatchGrade::kNone || (grade == MatchGrade::kPinyin && keyword.find(L' ') == std::wstring::npos))
            continue;
        for (const std::wstring& name : related) {
            if (names.size() == kMaxExpandedNames) return;
            names.emplace(name, grade);
        }
    }
}

void CSoftwareRules::AddDescription(const std::wstring& name, const std::wstring& text) {
    Hold hold(lock_);
    descriptions_.emplace(name, text);
}

void CSoftwareRules::AddRelation(const std::wstring& key, const std::wstring& name) {
    Hold hold(lock_);
    AddRelationLocked(key, name);
}

size_t CSoftwareRules::RelationCount() {
    Hold hold(lock_);
    return relationCount_;
}

void CSoftwareRules::AddRelationLocked(const std::wstring& key, const std::wstring& name) {
    std::set<std::wstring>& keyNames = relations_[key];
    if (keyNames.size() >= kMaxNamesPerRelationKey) return;
    if (keyNames.insert(name).second) ++relationCount_;
}
