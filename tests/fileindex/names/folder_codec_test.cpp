#include "fileindex/names/folder_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string RoundTrip(const FolderCodec& codec, const std::string& code) {
    std::string text;
    codec.Decode(code.data(), text);
    return text;
}

}  // namespace

// Every text comes back byte for byte, whatever it holds, and a code's length
// is found from the code alone.
TEST(FolderCodec, CodesComeBackExactly) {
    const std::vector<std::string> texts = {
        "",
        "c:\\users\\zhang\\documents\\",
        "c:\\工作\\年度报告\\2010_总结-final.v2\\",
        "C:\\Mixed Case\\..\\x",
        std::string("zero\0inside\\", 12),
        std::string(300, 'a') + "\\" + std::string(100, '7'),
        "\xE4\xB8\xAD\x80\xFF\xC0 stray bytes\\",
        "\\\\server\\share\\",
    };
    FolderCodec codec;
    std::vector<std::string> codes;
    for (const auto& text : texts) {
        std::string code;
        codec.Encode(text, code);
        EXPECT_EQ(FolderCodec::CodeLength(code.data()), code.size()) << text;
        codes.push_back(code);
    }
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(RoundTrip(codec, codes[i]), texts[i]) << texts[i];
}

// Token numbers run into their two-, three- and four-byte forms; a code
// written early still reads the same after the dictionary has grown.
TEST(FolderCodec, EveryNumberWidthCodesBack) {
    FolderCodec codec;
    std::string first;
    codec.Encode("c:\\windows\\system32\\", first);
    std::vector<std::pair<std::string, std::string>> samples;
    for (int i = 0; i < 600000; ++i) {
        std::string text = "d\\" + std::to_string(i * 7 + 1000000) + "\\";
        std::string code;
        codec.Encode(text, code);
        if (i % 997 == 0 || i == 599999) samples.emplace_back(text, code);
    }
    EXPECT_GT(codec.tokens(), 600000u);
    for (const auto& [text, code] : samples) {
        EXPECT_EQ(RoundTrip(codec, code), text);
        EXPECT_EQ(FolderCodec::CodeLength(code.data()), code.size());
    }
    EXPECT_EQ(RoundTrip(codec, first), "c:\\windows\\system32\\");
    EXPECT_EQ(samples.back().second.size(), 1u + 4u + 1u);  // "d\", the number (four bytes), the end
}

// Folders that share their words take far fewer bytes than their texts.
TEST(FolderCodec, RepeatedWordsCodeShort) {
    FolderCodec codec;
    std::mt19937 random(3);
    const char* words[] = {"program files", "microsoft", "office", "setup", "报告", "data", "x86", "common"};
    size_t textBytes = 0;
    size_t codeBytes = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "c:\\";
        for (int level = 0; level < 5; ++level) text += std::string(words[random() % 8]) + "_" + words[random() % 8] + "\\";
        std::string code;
        codec.Encode(text, code);
        textBytes += text.size();
        codeBytes += code.size();
        ASSERT_EQ(RoundTrip(codec, code), text);
    }
    EXPECT_LT(codeBytes * 3, textBytes);
}
