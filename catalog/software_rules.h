#pragma once
// The rule store: server rule files plus the programs the user has launched.
// One lock guards everything; the catalogue may hold its own lock while
// calling in here, never the reverse.

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "fileindex/names/match_grade.h"
#include "fileindex/names/pinyin_spelling.h"

// A search word relates to a handful of programs; a rule file that names more
// is broken or hostile, and every expanded name costs a database lookup on
// the window thread while the user types.
constexpr size_t kMaxNamesPerRelationKey = 64;
constexpr size_t kMaxExpandedNames = 64;

class CSoftwareRules {
public:
    static CSoftwareRules& Instance();

    CSoftwareRules() = default;
    CSoftwareRules(const CSoftwareRules&) = delete;
    CSoftwareRules& operator=(const CSoftwareRules&) = delete;

    // "rule.json", "exedes.json", "nouse.json", "excludepath.json" in the
    // data folder; the UserAssist records. Always 0: a bad file is ignored.
    int LoadRelations();
    int LoadDescriptions();
    int LoadNoUseWords();
    int LoadExcludePaths();
    int LoadLaunchedNames();
    // The four file loads in one hold of the lock.
    void ReloadRules();

    bool IsNoUse(const std::wstring& text);
    bool IsLaunched(const std::wstring& name);
    bool IsExcludedPath(const std::wstring& path);
    // The description of an executable name, or the name itself.
    std::wstring Describe(const std::wstring& name);
    // The keyword (never empty) plus the names related to it, at most
    // kMaxExpandedNames of them, taken in key order.
    void ExpandKeyword(const std::wstring& keyword, std::set<std::wstring>& names);
    // The names whose relation keys (display names of shortcuts among them)
    // the keyword spells as pinyin, under the prefix rule of ExpandKeyword;
    // with `spelling`, by its 双拼 codes and 模糊音 pairs too.
    void ExpandKeywordByPinyin(const std::wstring& keyword, std::set<std::wstring>& names,
                               PinyinSpelling spelling = {});
    // The names whose relation keys hold the keyword's words in any order
    // or (with `fuzzy`) its initials, each with the grade of its key; with
    // `slips`, instead the names whose keys hold it with one slip. Keys that
    // hold the whole keyword as typed, or spell it by pinyin, are left to the
    // two expansions above.
    void ExpandKeywordForgiving(const std::wstring& keyword, bool pinyin, bool fuzzy, bool slips,
                                std::map<std::wstring, MatchGrade>& names);
    void AddDescription(const std::wstring& name, const std::wstring& text);
    // Ignored when the pair is present or the key already has
    // kMaxNamesPerRelationKey names.
    void AddRelation(const std::wstring& key, const std::wstring& name);
    size_t RelationCount();

private:
    void LoadRelationsLocked();
    void LoadDescriptionsLocked();
    void LoadNoUseWordsLocked();
    void LoadExcludePathsLocked();
    void AddRelationLocked(const std::wstring& key, const std::wstring& name);

    // Each key's names in a set of their own: a duplicate is found in
    // O(log n), where walking a long value list made loading quadratic.
    std::map<std::wstring, std::set<std::wstring>> relations_;
    size_t relationCount_ = 0;
    std::map<std::wstring, std::wstring> descriptions_;
    std::deque<std::wstring> noUseWords_;
    std::set<std::wstring> launchedNames_;
    std::set<std::wstring> excludedPaths_;
    std::mutex lock_;
};
