/*
 * Tests that ParseJsonPathMap flattens JSON into a map from dotted paths to value texts, and that
 * LoadJsonPathMap does the same for files. The cases cover path syntax, number formatting, which
 * value wins for a repeated path, text bytes passed through unchanged, and rejected input leaving
 * the map untouched. They also cover the nesting limit and the file-size limit, which is accepted
 * exactly at kMaxJsonFileBytes.
 */
#include <gtest/gtest.h>

#include "catalog/json_path_map.h"
#include "tests/support/scratch.h"

namespace {

// A parse failure is reported with its text, but the map is still returned so the caller's
// comparison also runs.
JsonPathMap Parse(const std::string& text) {
    JsonPathMap map;
    EXPECT_EQ(ParseJsonPathMap(text, map), 0) << text;
    return map;
}

// Nested(3) is "[[[1]]]", one value at ".[0][0][0]".
std::string Nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

}  // namespace

TEST(JsonPathMap, FlattensToPathsAndValueTexts) {
    struct Case {
        const char* json;
        JsonPathMap expected;
    } cases[] = {
        {R"({"a": {"b": [1, "x"]}, "c": true})", {{".a.b[0]", "1"}, {".a.b[1]", "x"}, {".c", "true"}}},
        {R"([10, [20], {"k": null}])", {{".[0]", "10"}, {".[1][0]", "20"}, {".[2].k", "null"}}},
        {R"({"a": [{"b": 1}, {"b": 2}]})", {{".a[0].b", "1"}, {".a[1].b", "2"}}},
        {R"("alone")", {{".", "alone"}}},
        {R"({"n": -7, "u": 18446744073709551615, "r": 3.14159265358979323, "f": false})",
         {{".n", "-7"}, {".u", "18446744073709551615"}, {".r", "3.141592653589793"}, {".f", "false"}}},
        {R"({"e": [], "o": {}, "x": [[], {}]})", {}},
        {"// comment\n{\"a\": /* inner */ 1}", {{".a", "1"}}},
    };
    // Empty arrays and objects add no entries, and both comment styles are skipped.
    for (const auto& c : cases) EXPECT_EQ(Parse(c.json), c.expected) << c.json;
}

TEST(JsonPathMap, RealsUseSixteenSignificantDigits) {
    // Reals are printed like %.16g: 2.5 stays "2.5" and 1e300 becomes "1e+300".
    EXPECT_EQ(Parse("[2.5]").at(".[0]"), "2.5");
    EXPECT_EQ(Parse("[1e300]").at(".[0]"), "1e+300");
}

TEST(JsonPathMap, FirstValueOfARepeatedPathStays) {
    // "a.b" sorts after "a", so the nested member is flattened first.
    EXPECT_EQ(Parse(R"({"a.b": "dotted", "a": {"b": "nested"}})").at(".a.b"), "nested");
    // An entry already in the map wins over a parsed one; parsing only adds paths that are
    // missing.
    JsonPathMap map{{".k", "old"}};
    ASSERT_EQ(ParseJsonPathMap(R"({"k": "new", "m": 1})", map), 0);
    EXPECT_EQ(map.at(".k"), "old");
    EXPECT_EQ(map.at(".m"), "1");
}

TEST(JsonPathMap, RawAndEscapedTextBytesPassThrough) {
    EXPECT_EQ(Parse("[\"\xC1\xC4\xCC\xEC\"]").at(".[0]"), "\xC1\xC4\xCC\xEC");    // 聊天 in 936
    EXPECT_EQ(Parse(R"(["\u804a"])").at(".[0]"), "\xE8\x81\x8A");                  // 聊 as UTF-8
}

TEST(JsonPathMap, RejectedTextLeavesTheMapAlone) {
    // Empty, truncated, non-JSON, binary and too deeply nested texts must all fail with -1.
    const std::string bad[] = {"", "{\"a\": [1, 2", "nonsense", std::string("\0\xFF\x01{", 4), Nested(100000)};
    for (const std::string& text : bad) {
        JsonPathMap map{{".keep", "1"}};
        EXPECT_EQ(ParseJsonPathMap(text, map), -1) << text.substr(0, 20);
        EXPECT_EQ(map, (JsonPathMap{{".keep", "1"}}));
    }
}

TEST(JsonPathMap, NestingUpToTheLimitIsRead) {
    // One level below the limit is read; ten levels above it are refused.
    EXPECT_EQ(Parse(Nested(kJsonDepthLimit - 1)).size(), 1u);
    JsonPathMap map;
    EXPECT_EQ(ParseJsonPathMap(Nested(kJsonDepthLimit + 10), map), -1);
}

TEST(JsonPathMap, LoadsFilesAndRefusesBrokenOnes) {
    ScratchFolder folder;
    struct Case {
        const wchar_t* name;
        std::string bytes;
        int result;
    } cases[] = {
        {L"good.json", R"({"qq": ["qq"]})", 0},
        {L"empty.json", "", -1},
        {L"truncated.json", R"({"qq": ["q)", -1},
        {L"junk.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), -1},
        {L"deep.json", Nested(50000), -1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileBytes(folder.file(c.name), c.bytes));
        JsonPathMap map{{".keep", "1"}};
        EXPECT_EQ(LoadJsonPathMap(folder.file(c.name), map), c.result) << c.name;
        // .keep survives every case, and a good file adds exactly one entry.
        EXPECT_EQ(map.count(".keep"), 1u);
        EXPECT_EQ(map.size(), c.result == 0 ? 2u : 1u) << c.name;
    }
    JsonPathMap map;
    EXPECT_EQ(LoadJsonPathMap(folder.file(L"missing.json"), map), -1);
    // A missing file and a folder are both refused.
    EXPECT_EQ(LoadJsonPathMap(folder.path(), map), -1);  // a folder
}

TEST(JsonPathMap, OversizedFileIsRefusedUnread) {
    ScratchFolder folder;
    // 50 MB of valid JSON: an array of short texts.
    std::string big = "[";
    const std::string item = "\"abcdefgh\",";
    while (big.size() < 50u * 1024u * 1024u) big += item;
    big += "\"end\"]";
    ASSERT_TRUE(WriteFileBytes(folder.file(L"big.json"), big));
    JsonPathMap map;
    // A file well over the size limit fails and adds nothing.
    EXPECT_EQ(LoadJsonPathMap(folder.file(L"big.json"), map), -1);
    EXPECT_TRUE(map.empty());

    // A file exactly kMaxJsonFileBytes long, a valid array padded with spaces, is still accepted.
    std::string atLimit(kMaxJsonFileBytes, ' ');
    atLimit.replace(0, 5, "[\"x\"]");
    ASSERT_TRUE(WriteFileBytes(folder.file(L"limit.json"), atLimit));
    EXPECT_EQ(LoadJsonPathMap(folder.file(L"limit.json"), map), 0);
    EXPECT_EQ(map.at(".[0]"), "x");
}
