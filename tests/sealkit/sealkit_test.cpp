#include "sealkit/sealkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t count) { return HexUpper(bytes, count); }

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

struct DigestCase {
    std::string input;
    const char* md5;
    const char* sha1;
};

TEST(SealkitDigests, StandardValues) {
    const DigestCase cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21", "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const auto& c : cases) {
        unsigned char md5[16] = {};
        unsigned char sha[20] = {};
        ASSERT_EQ(0, md5_digest(Bytes(c.input), static_cast<int>(c.input.size()), md5, sizeof md5));
        ASSERT_EQ(0, sha_digest(Bytes(c.input), static_cast<int>(c.input.size()), sha, sizeof sha));
        EXPECT_EQ(c.md5, Hex(md5, sizeof md5)) << c.input.size();
        EXPECT_EQ(c.sha1, Hex(sha, sizeof sha)) << c.input.size();
    }
}

TEST(SealkitDigests, RefusesShortOutputAndBadLengths) {
    unsigned char out[20] = {};
    const unsigned char in[] = {'a'};
    EXPECT_EQ(-1, md5_digest(in, 1, out, 15));
    EXPECT_EQ(-1, sha_digest(in, 1, out, 19));
    EXPECT_EQ(-1, md5_digest(in, -1, out, 16));
    EXPECT_EQ(-1, md5_digest(nullptr, 3, out, 16));
    EXPECT_EQ(-1, sha_digest(in, 1, nullptr, 20));
}

// Keystream blocks are AES-128 of the counters 0, 1, 2, ... as 128-bit
// big-endian numbers: under the zero key these are published AES values.
TEST(SealkitCipher, CounterModeKnownAnswers) {
    const unsigned char zeroKey[16] = {};
    std::vector<unsigned char> data(48, 0);
    ASSERT_EQ(0, Decrypt(zeroKey, data.data(), static_cast<int>(data.size())));
    EXPECT_EQ(
        "66E94BD4EF8A2C3B884CFA59CA342B2E"
        "58E2FCCEFA7E3061367F1D57A4E7455A"
        "0388DACE60B6A392F328C2B971B2FE78",
        Hex(data.data(), data.size()));

    unsigned char key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(i);
    std::string text = "The quick brown fox jumps over the lazy dog";
    ASSERT_EQ(0, Encrypt(key, reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(text.size())));
    EXPECT_EQ("92C95E17F6FA32E1046FE310CEBFB65915296BB5FFB5D96E3A5BD29500860D7E21B3A73FF8E1DFAC87E61D",
              Hex(Bytes(text), text.size()));
}

TEST(SealkitCipher, RoundTripKeepsLengthAcrossBatches) {
    unsigned char key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(0xA0 + i);
    // Lengths around a block and around the internal batch of 4096 blocks.
    for (size_t length : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{65535}, size_t{65536}, size_t{65537},
                          size_t{200003}}) {
        std::string plain(length, '\0');
        for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>('a' + i % 26);
        std::string sealed = plain;
        ASSERT_EQ(0, Encrypt(key, reinterpret_cast<unsigned char*>(sealed.data()), static_cast<int>(length)));
        EXPECT_NE(plain, sealed);
        ASSERT_EQ(0, Decrypt(key, reinterpret_cast<unsigned char*>(sealed.data()), static_cast<int>(length)));
        EXPECT_EQ(plain, sealed) << length;
    }
}

TEST(SealkitCipher, EmptyAndInvalidArguments) {
    const unsigned char key[16] = {};
    unsigned char byte = 0x5A;
    EXPECT_EQ(0, Decrypt(key, &byte, 0));
    EXPECT_EQ(0x5A, byte);
    EXPECT_EQ(-1, Decrypt(nullptr, &byte, 1));
    EXPECT_EQ(-1, Decrypt(key, nullptr, 1));
    EXPECT_EQ(-1, Decrypt(key, &byte, -5));
    EXPECT_EQ(0x5A, byte);
}

}  // namespace
