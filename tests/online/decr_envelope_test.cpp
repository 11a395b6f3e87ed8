#include "online/decr_envelope.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sealkit/sealkit.h"

namespace {

const uint8_t kMaterial[16] = {'K', 'E', 'Y', 'M', 'A', 'T', 'E', 'R', 'I', 'A', 'L', '-', '0', '1', '2', '3'};
const std::string kJson = "{\"relate\":[{\"key\":\"qq\",\"value\":[\"tencent\"]}]}";

void PutBigEndian(std::string& text, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) text[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

// An envelope built by hand from the documented layout, independent of the sealer.
std::string HandMadeEnvelope(const std::string& plain, uint32_t seed, const std::string& keySource) {
    std::string envelope(128, '\x55');
    std::memcpy(&envelope[0], "DECR", 4);
    PutBigEndian(envelope, 4, seed);
    PutBigEndian(envelope, 16, 1);
    std::memcpy(&envelope[40], kMaterial, 16);
    unsigned char key[16];
    EXPECT_EQ(0, md5_digest(reinterpret_cast<const unsigned char*>(keySource.data()), 22, key, 16));
    std::string body = plain;
    EXPECT_EQ(0, Encrypt(key, reinterpret_cast<unsigned char*>(body.data()), static_cast<int>(body.size())));
    return envelope + body;
}

TEST(DecrEnvelope, KeySourceSevenAndNineDigits) {
    std::string material(reinterpret_cast<const char*>(kMaterial), 16);
    EXPECT_EQ(material + "#####7", DecrKeySource(kMaterial, 7));
    // Nine digits overwrite positions 13 to 21: the last three key bytes drop out.
    EXPECT_EQ(material.substr(0, 13) + "987654321", DecrKeySource(kMaterial, 987654321));
    EXPECT_EQ(material + "####10", DecrKeySource(kMaterial, 10));
    EXPECT_EQ(material + "#####0", DecrKeySource(kMaterial, 0));
}

TEST(DecrEnvelope, OpensHandMadeEnvelopes) {
    std::string material(reinterpret_cast<const char*>(kMaterial), 16);
    std::string seven = HandMadeEnvelope(kJson, 7, material + "#####7");
    UnwrapDecrEnvelope(seven);
    EXPECT_EQ(kJson, seven);

    // Only the first 13 key bytes count with a nine-digit seed.
    std::string nine = HandMadeEnvelope(kJson, 123456789, material.substr(0, 13) + "123456789");
    nine[40 + 14] ^= 0x7F;
    UnwrapDecrEnvelope(nine);
    EXPECT_EQ(kJson, nine);
}

TEST(DecrEnvelope, SealAndOpenRoundTrip) {
    for (uint32_t seed : {0u, 7u, 4242u, 999999999u}) {
        std::string sealed = SealDecrEnvelope(kJson, seed, kMaterial);
        ASSERT_EQ(128 + kJson.size(), sealed.size());
        EXPECT_EQ(std::string::npos, sealed.find("tencent"));
        UnwrapDecrEnvelope(sealed);
        EXPECT_EQ(kJson, sealed) << seed;
    }
    // Larger than any rule file the server publishes.
    std::string big(3 * 1024 * 1024 + 5, 'x');
    std::string sealed = SealDecrEnvelope(big, 31337, kMaterial);
    UnwrapDecrEnvelope(sealed);
    EXPECT_EQ(big, sealed);
}

TEST(DecrEnvelope, SealerRefusesWhatTheFormatCannotCarry) {
    EXPECT_EQ("", SealDecrEnvelope(kJson, 1000000000u, kMaterial));
    EXPECT_EQ("", SealDecrEnvelope(std::string("a\0b", 3), 7, kMaterial));
}

TEST(DecrEnvelope, TextsThatAreNoEnvelopePassUnchanged) {
    std::string wrongVersion = SealDecrEnvelope(kJson, 7, kMaterial);
    PutBigEndian(wrongVersion, 16, 2);
    const std::string cases[] = {
        kJson,
        "",
        "DEC",
        "decr" + std::string(200, 'a'),
        wrongVersion,
    };
    for (const auto& original : cases) {
        std::string text = original;
        UnwrapDecrEnvelope(text);
        EXPECT_EQ(original, text);
    }
}

TEST(DecrEnvelope, DamagedEnvelopesBecomeEmpty) {
    std::string sealed = SealDecrEnvelope(kJson, 7, kMaterial);
    std::string hugeSeed = sealed;
    PutBigEndian(hugeSeed, 4, 1000000000u);
    std::string maxSeed = sealed;
    PutBigEndian(maxSeed, 4, 0xFFFFFFFFu);
    const std::string cases[] = {
        sealed.substr(0, 4),    // magic only: no version to read
        sealed.substr(0, 20),   // header cut after the version
        sealed.substr(0, 127),  // one byte short of the header
        hugeSeed,
        maxSeed,
    };
    for (const auto& original : cases) {
        std::string text = original;
        UnwrapDecrEnvelope(text);
        EXPECT_EQ("", text) << original.size();
    }
}

TEST(DecrEnvelope, BodyEdgeCases) {
    // A header with no body opens to nothing.
    std::string empty = SealDecrEnvelope("", 7, kMaterial);
    ASSERT_EQ(128u, empty.size());
    UnwrapDecrEnvelope(empty);
    EXPECT_EQ("", empty);

    // A truncated body opens to the matching prefix (counter mode), never more.
    std::string cut = SealDecrEnvelope(kJson, 99, kMaterial);
    cut.resize(128 + 10);
    UnwrapDecrEnvelope(cut);
    EXPECT_EQ(kJson.substr(0, 10), cut);

    // The opened text ends at its first zero byte.
    std::string material(reinterpret_cast<const char*>(kMaterial), 16);
    std::string withZero = HandMadeEnvelope(std::string("{}\0tail", 7), 5, material + "#####5");
    UnwrapDecrEnvelope(withZero);
    EXPECT_EQ("{}", withZero);

    // Garbage after a valid header: same length in, bounded text out.
    std::string garbage = SealDecrEnvelope("", 3, kMaterial);
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>(i * 37 + 11));
    UnwrapDecrEnvelope(garbage);
    EXPECT_LE(garbage.size(), 4096u);
}

}  // namespace
