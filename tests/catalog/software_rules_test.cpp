/*
 * Tests CSoftwareRules: the loading of rule.json relations, exedes.json descriptions, nouse.json
 * words and excludepath.json patterns from the scratch data folder, and the queries ExpandKeyword,
 * Describe, IsNoUse and IsExcludedPath. Write stores JSON converted to code page 936, while
 * WriteBytes stores bytes as given, so tests can feed raw, escaped, malformed or sealed content.
 * The cases pin how the loaders turn nested JSON into keys, fold and de-duplicate names and cap
 * sizes. They also pin how a reload, a broken file or a missing file merges with what the store
 * already holds.
 */
#include <gtest/gtest.h>

#include "catalog/software_rules.h"
#include "catalog/sysinfo/text.h"
#include "online/decr_envelope.h"
#include "tests/support/scratch.h"

namespace {

// Rule files as the server writes them: keys and relation texts in 936.
class RuleFiles : public ::testing::Test {
protected:
    void Write(const wchar_t* name, const std::wstring& json) {
        // The whole text, keys and values alike, is converted to 936 bytes before it is written.
        ASSERT_TRUE(WriteFileBytes(data_.file(name), WideToGbk(json)));
    }
    void WriteBytes(const wchar_t* name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(data_.file(name), bytes));
    }
    std::set<std::wstring> Expand(const std::wstring& keyword) {
        std::set<std::wstring> names;
        rules_.ExpandKeyword(keyword, names);
        return names;
    }

    ScratchDataFolder data_;
    CSoftwareRules rules_;
};

using Names = std::set<std::wstring>;

}  // namespace

TEST_F(RuleFiles, RelationsAreFoldedAndStoredOnce) {
    Write(L"rule.json", LR"({"音乐": ["abc", "ABC"], "QQGame": ["QQ"]})");
    rules_.LoadRelations();
    // Folding makes ABC the same name as abc, and the key QQGame folds as well, so two relations
    // remain: 音乐 to abc and qqgame to qq.
    EXPECT_EQ(rules_.RelationCount(), 2u);
    EXPECT_EQ(Expand(L"音乐"), (Names{L"abc", L"音乐"}));
    EXPECT_EQ(Expand(L"qqgame"), (Names{L"qq", L"qqgame"}));
    rules_.LoadRelations();  // a second load adds nothing new
    rules_.AddRelation(L"音乐", L"abc");
    // Neither the reload nor the repeated AddRelation adds a copy.
    EXPECT_EQ(rules_.RelationCount(), 2u);
}

TEST_F(RuleFiles, RelationKeysAreCutAtTheLastBracket) {
    Write(L"rule.json", LR"({"abc": [0, {"b": "Foo"}], "x": {"y": ["v"]}, "plain": "p"})");
    rules_.LoadRelations();
    // Everything inside the abc array, even an object member, relates to abc: each path is cut at
    // its last bracket. The number 0 becomes the name "0".
    EXPECT_EQ(Expand(L"abc"), (Names{L"0", L"abc", L"foo"}));
    // Object members join with a dot, and with no bracket in the path, the whole of x.y is the
    // key.
    EXPECT_EQ(Expand(L"x.y"), (Names{L"v", L"x.y"}));
    // A plain string value is a single name.
    EXPECT_EQ(Expand(L"plain"), (Names{L"p", L"plain"}));
}

// The names of one word arrive together, and the word is converted once for
// them; a '[' byte that is the second byte of a character ends no word.
TEST_F(RuleFiles, EveryPathGetsTheKeyOfItsWholeText) {
    WriteBytes(L"rule.json",
               "{\"\x81[x\": \"a\", \"\x81[y\": \"b\", \"\xD2\xF4[\": [\"c\", \"d\"], \"\xD2\xF4\": [\"e\"], "
               "\"Ab\": [\"1\"], \"AB\": [\"2\"], \"ab\": {\"c\": [\"3\"]}, \"ab.c\": [\"4\", \"6\"], \"x[\": {\"y\": [\"5\"]}}");
    // The three spellings of ab fold to one key, and the nested ab.c path and the dotted key ab.c
    // share a key.
    rules_.LoadRelations();
    struct Case {
        const wchar_t* keyword;
        Names names;
    } cases[] = {
        {L"乕x", {L"a", L"乕x"}},  // 0x81 0x5B, not 0x81 and a bracket
        {L"乕y", {L"b", L"乕y"}},
        {L"音[", {L"c", L"d", L"音["}},
        {L"音", {L"c", L"d", L"e", L"音"}},
        {L"ab", {L"1", L"2", L"3", L"6", L"ab"}},
        {L"ab.c", {L"3", L"6", L"ab.c"}},  // ".ab.c[0]" of "ab" came first
        {L"x[.y", {L"5", L"x[.y"}},
    };
    // The two ASCII letters ab match keys by prefix, so they gather ab.c's names as well. The
    // longer keywords match keys as substrings, which is how 音 also collects the names of 音[.
    for (const auto& c : cases) EXPECT_EQ(Expand(c.keyword), c.names) << c.keyword;
}

TEST_F(RuleFiles, EscapedChineseKeyNeverMatchesTypedText) {
    // \u escapes arrive as UTF-8, which the 936 reading turns into other text.
    WriteBytes(L"rule.json", R"({"\u97f3\u4e50": ["abc"]})");
    rules_.LoadRelations();
    // The expansion holds only the keyword itself.
    EXPECT_EQ(Expand(L"音乐"), (Names{L"音乐"}));
}

TEST_F(RuleFiles, KeywordExpansionModes) {
    rules_.AddRelation(L"qqgame", L"game");
    // aqq contains qq but does not begin with it, so the two-letter case below leaves out its x.
    rules_.AddRelation(L"aqq", L"x");
    rules_.AddRelation(L"聊天", L"qq");
    rules_.AddRelation(L"闲聊", L"chat2");
    rules_.AddRelation(L"qqmusic", L"music");
    struct Case {
        const wchar_t* keyword;
        Names names;
    } cases[] = {
        {L"q", {L"q"}},                                   // one ASCII character: itself only
        {L"qq", {L"game", L"music", L"qq"}},              // two ASCII characters: key prefixes
        {L"聊", {L"chat2", L"qq", L"聊"}},                // anything else: key substrings
        {L"qqg", {L"game", L"qqg"}},
        {L"game", {L"game"}},                             // names are not searched
        {L"q聊", {L"q聊"}},
    };
    // q聊 is neither short ASCII nor found inside any key, so it expands to itself alone.
    for (const auto& c : cases) EXPECT_EQ(Expand(c.keyword), c.names) << c.keyword;
}

// A hostile rule file: one word with thousands of programs, and thousands of
// words that one keyword matches. Both stay bounded, a second load of the
// same file adds nothing, and the typed keyword is always in the expansion.
TEST_F(RuleFiles, RelationsAndExpansionsAreCapped) {
    std::string json = "{\"many\": [";
    // One key with 5000 names, followed by 3000 keys of one name each.
    for (int i = 0; i < 5000; ++i) json += (i ? ",\"app" : "\"app") + std::to_string(i) + "\"";
    json += "]";
    for (int i = 0; i < 3000; ++i) json += ",\"key" + std::to_string(i) + "\": [\"tool" + std::to_string(i) + "\"]";
    json += "}";
    WriteBytes(L"rule.json", json);
    rules_.LoadRelations();
    rules_.LoadRelations();
    // The many key keeps kMaxNamesPerRelationKey of its 5000 names and each keyN key keeps one
    // name; the second load adds none.
    EXPECT_EQ(rules_.RelationCount(), kMaxNamesPerRelationKey + 3000);
    rules_.AddRelation(L"many", L"late");  // the key is full
    EXPECT_EQ(rules_.RelationCount(), kMaxNamesPerRelationKey + 3000);

    struct Case {
        const wchar_t* keyword;
        size_t names;
    } cases[] = {
        {L"many", kMaxExpandedNames + 1},
        {L"key", kMaxExpandedNames + 1},
        {L"ke", kMaxExpandedNames + 1},      // prefix mode
        {L"key2999", 2},
        {L"ma", kMaxExpandedNames + 1},
    };
    for (const auto& c : cases) {
        Names names = Expand(c.keyword);
        EXPECT_EQ(names.size(), c.names) << c.keyword;
        // The +1 is the keyword itself, which stays even when the cap is reached.
        EXPECT_EQ(names.count(c.keyword), 1u) << c.keyword;
    }
}

TEST_F(RuleFiles, DescriptionsKeepTheFirst) {
    rules_.AddDescription(L"qq", L"即时通讯qq");
    WriteBytes(L"exedes.json", "{\"QQ\": \"QQ chat\", \"WeChat\": \"\xE5\xBE\xAE\xE4\xBF\xA1\", \"ie\": \"\\u6d4f\"}");
    rules_.LoadDescriptions();
    // The file's QQ folds onto the qq added first, so the first description wins.
    EXPECT_EQ(rules_.Describe(L"qq"), L"即时通讯qq");
    EXPECT_EQ(rules_.Describe(L"wechat"), L"微信");  // raw UTF-8
    EXPECT_EQ(rules_.Describe(L"ie"), L"浏");        // escaped
    // An unknown name describes as itself.
    EXPECT_EQ(rules_.Describe(L"unknown"), L"unknown");
    rules_.AddDescription(L"wechat", L"other");
    // A later AddDescription does not override a loaded value either.
    EXPECT_EQ(rules_.Describe(L"wechat"), L"微信");
}

TEST_F(RuleFiles, NoUseWordsAreSubstringsAndNotFolded) {
    WriteBytes(L"nouse.json", R"(["Setup", "uninst", "helper"])");
    rules_.LoadNoUseWords();
    struct Case {
        const wchar_t* text;
        bool noUse;
    } cases[] = {
        {L"setup", false}, {L"mysetup", false}, {L"xSetupx", true},  {L"uninst000", true},
        {L"卸载qq", true}, {L"qq", false},      {L"crashhelper", true},
    };
    // IsNoUse is a case-sensitive substring test: Setup matches xSetupx but not setup or mysetup,
    // and 卸载 matches with no file listing it.
    for (const auto& c : cases) EXPECT_EQ(rules_.IsNoUse(c.text), c.noUse) << c.text;
}

TEST_F(RuleFiles, EmptyNoUseWordMatchesEverything) {
    // An object is read for its values, and the empty string is a substring of every text.
    WriteBytes(L"nouse.json", R"({"a": ""})");
    rules_.LoadNoUseWords();
    EXPECT_TRUE(rules_.IsNoUse(L"qq"));
}

TEST_F(RuleFiles, ExcludedPathPatterns) {
    Write(L"excludepath.json", LR"(["C:\\Program Files\\Common", "\\temp", "d:\\游戏"])");
    rules_.LoadExcludePaths();
    struct Case {
        const wchar_t* path;
        bool excluded;
    } cases[] = {
        {L"c:\\program files\\common files\\x.exe", true},
        {L"C:\\PROGRAM FILES\\COMMON\\X.EXE", true},
        {L"c:\\prog", true},  // compared over the shorter length
        {L"c:\\program files\\qq\\qq.exe", false},
        {L"d:\\x\\temp\\a.exe", true},
        {L"d:\\x\\temporary\\a.exe", true},
        {L"d:\\x\\tmp\\a.exe", false},
        {L"d:\\游戏\\a.exe", true},
        {L"d:\\游\\a.exe", false},
    };
    // The drive patterns are compared from the start of the path, case-insensitively, over the
    // shorter of the two lengths. The pattern that begins with a backslash matches anywhere, so
    // \temp also hits \temporary but not \tmp.
    for (const auto& c : cases) EXPECT_EQ(rules_.IsExcludedPath(c.path), c.excluded) << c.path;
}

TEST_F(RuleFiles, EmptyPatternExcludesEverything) {
    WriteBytes(L"excludepath.json", R"([""])");
    rules_.LoadExcludePaths();
    // The empty string matches within any length, so every path is excluded.
    EXPECT_TRUE(rules_.IsExcludedPath(L"e:\\anything.exe"));
}

TEST_F(RuleFiles, ReloadUnitesOldAndNew) {
    Write(L"rule.json", LR"({"聊天": ["qq"]})");
    WriteBytes(L"exedes.json", R"({"qq": "first"})");
    WriteBytes(L"nouse.json", R"(["helper"])");
    WriteBytes(L"excludepath.json", R"(["c:\\old"])");
    rules_.ReloadRules();

    Write(L"rule.json", LR"({"聊天": ["chat2"]})");
    WriteBytes(L"exedes.json", R"({"qq": "second", "chat2": "two"})");
    WriteBytes(L"nouse.json", R"(["tool"])");
    WriteBytes(L"excludepath.json", R"(["c:\\new"])");
    // Relations and no-use words from both loads sit side by side and descriptions keep the first
    // value, but the excluded paths are replaced by the new list.
    rules_.ReloadRules();

    EXPECT_EQ(Expand(L"聊天"), (Names{L"chat2", L"qq", L"聊天"}));
    EXPECT_EQ(rules_.Describe(L"qq"), L"first");
    EXPECT_EQ(rules_.Describe(L"chat2"), L"two");
    EXPECT_TRUE(rules_.IsNoUse(L"helper"));
    EXPECT_TRUE(rules_.IsNoUse(L"tool"));
    EXPECT_FALSE(rules_.IsExcludedPath(L"c:\\old\\a.exe"));
    EXPECT_TRUE(rules_.IsExcludedPath(L"c:\\new\\a.exe"));
}

// Whatever a broken file holds, relations and descriptions stay, the no-use
// words gain only "卸载" and the excluded paths are gone.
TEST_F(RuleFiles, BrokenFilesLeaveTheStoreAsItWas) {
    // A 50 MiB file that opens like a JSON array but never closes.
    std::string big(50u * 1024u * 1024u, 'x');
    big.replace(0, 2, "[\"");
    // Empty, cut short, binary, oversized and deeply nested content, each tried on a fresh store.
    const std::string broken[] = {
        "",
        R"({"聊天": ["qq)",
        std::string("\x00\xFF\xFE\x7F\x80junk\x00", 10),
        big,
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const std::string& bytes : broken) {
        CSoftwareRules rules;
        rules.AddRelation(L"聊天", L"qq");
        rules.AddDescription(L"qq", L"即时通讯qq");
        WriteBytes(L"excludepath.json", R"(["c:\\x"])");
        rules.LoadExcludePaths();
        ASSERT_TRUE(rules.IsExcludedPath(L"c:\\x\\a.exe"));

        for (const wchar_t* name : {L"rule.json", L"exedes.json", L"nouse.json", L"excludepath.json"})
            WriteBytes(name, bytes);
        // All four files are broken at once, and one ReloadRules reads them all.
        rules.ReloadRules();

        // Only the relation added by hand is left.
        EXPECT_EQ(rules.RelationCount(), 1u);
        EXPECT_EQ(rules.Describe(L"qq"), L"即时通讯qq");
        EXPECT_TRUE(rules.IsNoUse(L"卸载qq"));
        EXPECT_FALSE(rules.IsNoUse(L"x"));
        // The excluded list is emptied although the new file could not be read.
        EXPECT_FALSE(rules.IsExcludedPath(L"c:\\x\\a.exe"));
    }
}

TEST_F(RuleFiles, MissingFilesLeaveTheStoreAsItWas) {
    rules_.AddRelation(L"聊天", L"qq");
    // No rule file exists in the scratch folder, so the reload finds nothing to read.
    rules_.ReloadRules();
    EXPECT_EQ(rules_.RelationCount(), 1u);
    EXPECT_TRUE(rules_.IsNoUse(L"卸载"));
    EXPECT_FALSE(rules_.IsNoUse(L"qq"));
    EXPECT_FALSE(rules_.IsExcludedPath(L"c:\\a.exe"));
}

TEST_F(RuleFiles, SealedFilesAreOpenedFirst) {
    const uint8_t material[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The 936 bytes are wrapped with the given number and the test's key material; ReloadRules
    // opens them before parsing, while plain files in the other tests still load.
    std::string sealed = SealDecrEnvelope(WideToGbk(LR"({"聊天": ["qq"]})"), 4242, material);
    ASSERT_FALSE(sealed.empty());
    WriteBytes(L"rule.json", sealed);
    WriteBytes(L"exedes.json", SealDecrEnvelope(R"({"qq": "sealed"})", 7, material));
    rules_.ReloadRules();
    EXPECT_EQ(Expand(L"聊天"), (Names{L"qq", L"聊天"}));
    EXPECT_EQ(rules_.Describe(L"qq"), L"sealed");

    // A damaged envelope holds no rule file.
    WriteBytes(L"excludepath.json", R"(["c:\\x"])");
    rules_.LoadExcludePaths();
    // Only the first 60 bytes of the envelope are written: the plain list loaded just before is
    // dropped, not kept.
    WriteBytes(L"excludepath.json", sealed.substr(0, 60));
    rules_.LoadExcludePaths();
    EXPECT_FALSE(rules_.IsExcludedPath(L"c:\\x\\a.exe"));
    WriteBytes(L"rule.json", sealed.substr(0, 60));
    rules_.LoadRelations();
    // The relation from the sealed load survives the damaged rule.json.
    EXPECT_EQ(rules_.RelationCount(), 1u);
}
