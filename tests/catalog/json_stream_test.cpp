// The one-pass reader and its flattening against the flattening of a full
// jsoncpp tree, which is how path maps were built before: the same outcome
// and the same map for every document, hostile ones included.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "catalog/json_path_map.h"
#include "catalog/json_stream.h"
#include "catalog/json_text.h"

namespace {

// Leaves are formatted as follows: integers in full through the widest integer types, reals with
// %.16g, and booleans as words. Strings go through asString. For example, 1e300 becomes "1e+300"
// and 0.1 becomes "0.1".
std::string ReferenceValueText(const Json::Value& value) {
    // 64 bytes hold any %.16g double: up to 16 digits, a sign, a point and an exponent of at most
    // three digits.
    char buf[64];
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::intValue:
        return std::to_string(value.asLargestInt());
    case Json::uintValue:
        return std::to_string(value.asLargestUInt());
    case Json::realValue:
        std::snprintf(buf, sizeof buf, "%.16g", value.asDouble());
        return buf;
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    default:
        return value.asString();
    }
}

// Depth-first walk that grows each leaf's path in one shared string. An array element adds "[i]"
// and an object member adds "." then its raw name. Every step trims the string back to its length
// on entry, so siblings start from the parent's path. Example: {"a":{"b":[1,"x"]}} from "." yields
// ".a.b[0]" = "1" and ".a.b[1]" = "x". Empty containers add no entries.
void ReferenceFlatten(const Json::Value& value, std::string& path, JsonPathMap& map) {
    const size_t base = path.size();
    if (value.isArray()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            path += '[' + std::to_string(it.index()) + ']';
            ReferenceFlatten(*it, path, map);
            path.resize(base);
        }
    } else if (value.isObject()) {
        // A path already ending in "." gets no second dot. This covers the root "." and any name
        // ending in a dot, so {"x.":{"y":1}} and {"x":{"y":2}} both spell ".x.y".
        if (path.back() != '.') path += '.';
        const size_t members = path.size();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const char* end = nullptr;
            // memberName with an end pointer gives the name's full length, so a name holding a
            // NUL, such as "k\0ey", is appended whole.
            const char* name = it.memberName(&end);
            path.append(name, static_cast<size_t>(end - name));
            ReferenceFlatten(*it, path, map);
            path.resize(members);
        }
        // Drops the dot added above as well as the member names.
        path.resize(base);
    } else {
        // A scalar root is stored under the bare path: the document 17 maps "." to "17".
        map.emplace(path, ReferenceValueText(value));
    }
}

// Returns 0 and fills map when jsoncpp accepts the text, otherwise -1; empty text is refused
// before parsing. Comments are allowed, any value may be the root, and nesting stops at
// kJsonDepthLimit. Any exception jsoncpp throws, such as for nesting past the limit, also becomes
// -1.
int ReferenceParse(const std::string& text, JsonPathMap& map) {
    if (text.empty()) return -1;
    try {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        builder["strictRoot"] = false;
        builder["stackLimit"] = kJsonDepthLimit;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return -1;
        // Top-level members read ".a" and elements of a root array ".[0]", the form map.at(".[0]")
        // expects below.
        std::string path = ".";
        ReferenceFlatten(root, path, map);
        return 0;
    } catch (...) {
        return -1;
    }
}

// Renders at most the first 200 bytes for failure messages. Printable ASCII stays as it is and
// every other byte becomes \xNN, so NUL shows as "\x00".
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 200)) {
        char buf[8];
        std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
        out += buf;
    }
    return out;
}

// Requires the one-pass reader and the jsoncpp reference to agree on the return code and the map.
// The reader must also call back once per distinct path and in ascending path order.
void ExpectAgreement(const std::string& text) {
    JsonPathMap expected;
    const int expectedResult = ReferenceParse(text, expected);
    JsonPathMap actual;
    std::vector<std::string> order;
    const int result = ParseJsonPaths(text, [&](std::string_view path, std::string_view value) {
        order.emplace_back(path);
        actual.emplace(path, value);
    });
    // Asserted first, since maps from different outcomes need not match. The ASSERT returns from
    // this helper only, and the caller moves on to its next text.
    ASSERT_EQ(result, expectedResult) << Printable(text);
    EXPECT_EQ(actual, expected) << Printable(text);
    // actual keeps one entry per path, so more callbacks than entries means a path was reported
    // twice.
    EXPECT_EQ(order.size(), actual.size()) << "a path visited twice: " << Printable(text);
    // Paths must arrive sorted as text: ".[10]" comes before ".[2]". The many-element documents
    // rely on this.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << Printable(text);
}

// Joins times copies of part. Zero or a negative count gives "".
std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// Formats each item with its index through snprintf and joins the results with commas between open
// and close. Numbered("[", "%d", 3, "]") gives "[0,1,2]". A formatted item longer than 63
// characters is cut by the buffer.
std::string Numbered(const char* open, const char* item, int count, const char* close) {
    std::string out = open;
    for (int i = 0; i < count; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, item, i);
        out += (i ? "," : "") + std::string(buf);
    }
    return out + close;
}

// One of each feature, for cutting and mutating.
const char kSample[] =
    "\xEF\xBB\xBF// head\n{\"a\": [1, -2.5e3, \"x\\u00e9\\ud83d\\ude00\", true, null, {\"b\": false}],"
    " /* c */ \"a.b\": \"dot\", \"\": {\"\": 0}, \"k\": {\"k\": [[], {}, 18446744073709551616]},"
    " \"\xD2\xF4\xC0\xD6\": [\"\\t\\\"\", 7,],}";

}  // namespace

TEST(JsonStream, AgreesOnDocumentsOfEveryKind) {
    const std::string documents[] = {
        // plain shapes and roots
        R"({"a": {"b": [1, "x"]}, "c": true})", R"([10, [20], {"k": null}])", R"("alone")", "17", "true", "null",
        R"({"e": [], "o": {}, "x": [[], {}]})", "[]", "{}", R"([[[[["deep"]]]]])",
        // numbers at every edge of the integer and real forms
        "[0, -0, -, +1, 01, 00012, -00, 1., 1.e5, -.5, +.5e3, 1E2, 1e+2, 1e-2, 0.1, 1e300, 1e-400]",
        "[9223372036854775807, 9223372036854775808, -9223372036854775808, -9223372036854775809]",
        "[18446744073709551615, 18446744073709551616, 123456789012345678901234567890]",
        "[2.2250738585072011e-308, 4.9e-324, 9007199254740993, 1.7976931348623157e308, 0.30000000000000004]",
        "[1e400]", "[-1e400]", "[1e]", "[1e+]", "[-.]", "[+]", "[-I]", "[+Infinity]", "[NaN]", "[.5]", "[1.2.3]",
        "[0x10]", "[1-2]", "1.2.3", "-", "-x",
        // long numbers round as their full digits say: 2^53 + 1 lies halfway between two doubles
        "[9007199254740993." + Repeat("0", 1000) + "]", "[9007199254740993." + Repeat("0", 999) + "1]",
        "[9007199254740992." + Repeat("9", 1000) + "]", "[9007199254740993" + Repeat("0", 1000) + "e-1000]",
        "[-0." + Repeat("0", 1000) + "9007199254740993" + Repeat("0", 1000) + "1e1016]",
        "[" + Repeat("7", 2000) + "]", "[1." + Repeat("7", 2000) + "e-5]", "[" + Repeat("0", 2000) + "." + Repeat("0", 2000) + "]",
        "[-" + Repeat("0", 2000) + "1e]", "[" + Repeat("1", 2000) + "e+]", "[1e" + Repeat("0", 2000) + "5]",
        // strings and escapes
        R"(["\"\\\/\b\f\n\r\t", "\u0000x", "\u00e9\u4e2d", "\ud83d\ude00", "\uD800\u0041", "\udc00", "\uDBFF\uDFFF"])",
        R"(["\ud83d"])", R"(["\ud83dxxxxxx"])", R"(["\ud83d\x0041"])", R"(["\u12"])", R"(["\u12G4"])", R"(["\x"])",
        R"(["\)", R"(["abc)", "[\"raw\ttab\nline\x01\"]", "[\"\xC1\xC4\xCC\xEC\", \"\xFF\xFE\x80\"]",
        std::string("[\"nul\0inside\"]", 15), std::string("{\"k\0ey\": 1}", 11),
        // repeated names and paths spelled twice
        R"({"a": 1, "a": 2})", R"({"a": {"x": 1}, "a": {"y": 2}})", R"({"a": [1, 2], "a": []})",
        R"({"a": [], "a": [3]})", R"({"a": {"b": 1}, "a": 5, "a": {"c": 2}})",
        R"({"a.b": "dotted", "a": {"b": "nested"}})", R"({"a": {"b": "nested"}, "a.b": "dotted"})",
        R"({"a[0]": "x", "a": ["y"]})", R"({"a": ["y"], "a[0]": "x", "a[": 1, "a[1]": 2})",
        R"({"": {"a": 1}, "a": 2})", R"({"x.": {"y": 1}, "x": {"y": 2}})", R"({"": "root"})",
        R"({"": {"": {"": 1}}})", R"({"a": {"": 1}, "a.": 2})", R"({"a": {"": {"": 3}}, "a.": {"": 4}})",
        R"({"ab": [1], "ab!": 2, "ab.": 3, "ab[": 4, "ab": {"c": 5}})", R"([{"": 1}, {"": {"": 2}}])",
        R"({"a": [[1, 2], [3]], "a[0]": [9], "a[0][1]": 8})", R"({"a.": {".": {"..": 1}}, "a..": {".": 2}})",
        // comments anywhere, and the token after a comment behind a member
        "/* a */ [ // b\n 1 /* c */, /* d */ 2 // e\r\n ] /* f */", "[/* only */]", "[1, /* c */ ]",
        "{/* c */}", R"({"a" /* c */ : 1})", R"({"a": /* c */ 1})", R"({"a": 1 /* c */, "b": 2})",
        R"({"a": 1 /* c */ : "b": 2})", R"({"a": 1 /* c */ x "b": 2})", R"({"a": 1 /**/ t"b": 2})",
        R"({"a": 1 /**/ "zz" "b": 2})", R"({"a": 1 /**/ ] "b": 2})", R"({"a": 1 /**/ /**/ "b": 2})",
        std::string("{\"a\": 1 /**/ \0 \"b\": 2}", 22), R"({"a": 1 /**/ /x "b": 2})", "[1 /* open", "/*/", "1/*/",
        "{\"a\":1 /*/", "// only a comment", "[1] // after", "/x 1", "/",
        // separators, ends and what follows the document
        "[1,]", R"({"a": 1,})", "[,]", "[1,,2]", "{,}", R"({"a": 1,,})", R"({"a" 1})", R"({"a": 1 "b": 2})",
        "[1 2]", R"({1: 2})", R"({'a': 1})", "['a']", "[1] ]", "{} garbage", "1 2", "trueX", "[truex]", "t", "nul",
        "nonsense", "", " ", "\xEF\xBB\xBF", "\xEF\xBB\xBF[1]", "\xEF\xBB[1]", std::string("\0[1]", 4),
        std::string("[1]\0[", 5), std::string("\0\xFF\x01{", 4), "[1", "{\"a\":", "{\"a\"", "[\"a\" ", "{",
        // depth at the limit and past it
        Repeat("[", 255) + "1" + Repeat("]", 255), Repeat("[", 256) + "1" + Repeat("]", 256),
        Repeat("[", 256) + Repeat("]", 256), Repeat("[", 257) + Repeat("]", 257), Repeat("[", 5000),
        Repeat("{\"a\":", 255) + "1" + Repeat("}", 255), Repeat("{\"a\":", 256) + "1" + Repeat("}", 256),
        // many elements: index paths sort as text
        Numbered("[", "%d", 1234, "]"), Numbered("{\"k\": [", "\"v%d\"", 120, "]}"),
        Numbered("[", "[%d, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]]", 23, "]"),
        Numbered("{", "\"k%d\": [0]", 150, "}"), Numbered("{\"a\": [1], ", "\"a%d\": {\"b\": 1}", 30, "}"),
        Numbered("{", "\"w\": [%d]", 40, "}"),
        kSample,
    };
    // Each text must agree whether the reference accepts or refuses it.
    for (const std::string& text : documents) ExpectAgreement(text);
}

// Checks every prefix of kSample, then every single-byte replacement from the list and every
// single-byte deletion, so each token is cut, broken or merged with its neighbour.
TEST(JsonStream, AgreesOnEveryCutAndOneByteChangeOfASample) {
    const std::string sample = kSample;
    // The bound is inclusive, so the empty string and the whole sample are both checked.
    for (size_t size = 0; size <= sample.size(); ++size) ExpectAgreement(sample.substr(0, size));
    // Bytes that open, close or join JSON tokens and comments, plus NUL and a byte above 0x7F.
    const char replacements[] = {'"', '\\', '/', '*', ',', ':', '[', ']', '{', '}', '.', '0', 'e', '-', ' ', '\0',
                                 'u', '\x80'};
    for (size_t at = 0; at < sample.size(); ++at) {
        for (char c : replacements) {
            std::string changed = sample;
            changed[at] = c;
            ExpectAgreement(changed);
        }
        std::string removed = sample;
        removed.erase(at, 1);
        ExpectAgreement(removed);
    }
}

// Well-formed documents whose member names spell each other's paths.
class TreeGenerator {
public:
    // A fixed seed makes every run produce the same documents.
    explicit TreeGenerator(unsigned seed) : random_(seed) {}

    std::string Container() {
        std::string text;
        while (text.empty() || (text[0] != '[' && text[0] != '{')) text = Value(0);
        return text;
    }
    // pick 0 gives 0 to 99, 1 a string "s0" to "s9", 2 null, 3 an array and 4 or 5 an object. Past
    // depth 3 only the first three can occur, so containers nest at most four deep. Objects with
    // pick 5 get up to 12 members and other containers up to 4, with 0 giving an empty one. Names
    // are drawn from kNames, whose entries spell each other's paths and may repeat within one
    // object.
    std::string Value(int depth) {
        static const char* const kNames[] = {"", ".", "a", "a.", "a.b", "b", "a[0]", "a[", "ab", "a..", "[0]", "0"};
        const unsigned pick = Below(depth > 3 ? 3 : 6);
        if (pick == 0) return std::to_string(Below(100));
        if (pick == 1) return "\"s" + std::to_string(Below(10)) + "\"";
        if (pick == 2) return "null";
        const bool array = pick == 3;
        std::string out = array ? "[" : "{";
        const unsigned count = Below(pick == 5 ? 13 : 5);
        for (unsigned i = 0; i < count; ++i) {
            if (i) out += ",";
            if (!array) out += "\"" + std::string(kNames[Below(sizeof kNames / sizeof kNames[0])]) + "\":";
            out += Value(depth + 1);
        }
        return out + (array ? "]" : "}");
    }
    // bound must be nonzero. Every call passes at least 1, such as text.size() + 1.
    unsigned Below(size_t bound) { return static_cast<unsigned>(random_() % bound); }

private:
    std::mt19937 random_;
};

TEST(JsonStream, AgreesOnGeneratedTrees) {
    TreeGenerator generator(77);
    // Value(0) may give a scalar, so scalar roots are mixed in with the trees.
    for (int round = 0; round < 3000; ++round) ExpectAgreement(generator.Value(0));
}

// Generated documents with a few pieces put in at random places: comments,
// stray separators, names, values, bytes that end or break a token.
TEST(JsonStream, AgreesOnGeneratedTreesWithPiecesPutIn) {
    const char* const pieces[] = {"{", "}", "[", "]", ",", ":", "\"a\"", "\"a.\"", "\"\"", "\"", "\\",
                                  "1", "-", "2.5", "1e", "true", "t", "/**/", "//\n", "/*", "/", " ",
                                  "\"\xC0\xD6\"", "\"\\ud800\\udc00\"", "\\u", "\xEF\xBB\xBF"};
    TreeGenerator generator(20240613);
    for (int round = 0; round < 4000; ++round) {
        std::string text = generator.Container();
        // One to three pieces are inserted, each at any offset from 0 to the text's size, so they
        // can also land at either end.
        for (unsigned n = 1 + generator.Below(3); n > 0; --n) {
            text.insert(generator.Below(text.size() + 1), pieces[generator.Below(sizeof pieces / sizeof pieces[0])]);
        }
        ExpectAgreement(text);
    }
}

// The first document has a 2^20-byte name over 100001 values. Both readers must refuse it, and
// ParseJsonPaths must return -1 before reporting any path. The 1000-byte name over 1001 values is
// accepted, so the bound lies between the two.
TEST(JsonStream, RefusesPathsBeyondTheirBoundWithoutSpellingThemOut) {
    // 1 MB of name over 100,000 values: 100 GB of paths.
    const std::string text = "{\"" + std::string(1 << 20, 'n') + "\": [" + Repeat("1,", 100000) + "1]}";
    JsonDocument document;
    EXPECT_FALSE(ReadJsonDocument(text, document));
    int visited = 0;
    EXPECT_EQ(ParseJsonPaths(text, [&](std::string_view, std::string_view) { ++visited; }), -1);
    EXPECT_EQ(visited, 0);
    const std::string within = "{\"" + std::string(1000, 'n') + "\": [" + Repeat("1,", 1000) + "1]}";
    EXPECT_TRUE(ReadJsonDocument(within, document));
}

// The run time library takes minutes to convert a million digits; what such
// a number comes to is known from its first few hundred.
TEST(JsonStream, NumbersOfMillionsOfDigitsAreRead) {
    JsonPathMap map;
    // 300 integer digits and four million fraction digits give about 7.78e299, printed with 16
    // significant digits.
    ASSERT_EQ(ParseJsonPathMap("[" + Repeat("7", 300) + "." + Repeat("7", 4000000) + "]", map), 0);
    EXPECT_EQ(map.at(".[0]"), "7.777777777777778e+299");
    // The same map is reused. A 1 followed by four million zeros lies beyond the double range and
    // is refused.
    EXPECT_EQ(ParseJsonPathMap("[1" + Repeat("0", 4000000) + "]", map), -1);  // beyond a double
    // An "e" with no exponent digits is refused, even after millions of digits.
    EXPECT_EQ(ParseJsonPathMap("[1" + Repeat("0", 4000000) + "e]", map), -1);
}

TEST(JsonStream, InvalidTextVisitsNothing) {
    int visited = 0;
    auto count = [&](std::string_view, std::string_view) { ++visited; };
    // An unclosed array, a bare x, the unknown escape \q and empty text. In the second text ".a"
    // comes before the error, yet visited must stay 0.
    for (const char* text : {"[1, 2, 3", "{\"a\": 1, \"b\": [1, x]}", "[\"\\q\"]", ""}) {
        EXPECT_EQ(ParseJsonPaths(text, count), -1) << text;
    }
    EXPECT_EQ(visited, 0);
}

// An empty token spells no number, whatever byte lies past its end.
TEST(JsonText, AnEmptyNumberTokenIsRefused) {
    const std::string text = "-5";
    // at points to the start of "-5", its middle and its terminating NUL. Each empty range [at,
    // at) must return false and append nothing, even though '-', '5' or NUL lies just past it.
    for (const char* at : {text.data(), text.data() + 1, text.data() + text.size()}) {
        std::string out;
        EXPECT_FALSE(AppendJsonNumberText(at, at, out)) << at - text.data();
        EXPECT_EQ(out, "");
    }
}
