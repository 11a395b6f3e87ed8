/*
 * Seals and opens the DECR envelope: a header holding magic, seed, version and 16 bytes of key
 * material, followed by the body encrypted in place. The key is the MD5 digest of DecrKeySource,
 * so both sides derive it from header fields alone. UnwrapDecrEnvelope leaves text without the
 * magic untouched and clears it when a recognised envelope fails to open.
 */
#include "online/decr_envelope.h"

#include <climits>
#include <cstring>
#include <vector>

#include "sealkit/sealkit.h"

namespace {

constexpr uint32_t kMagic = 0x44454352;  // "DECR"
constexpr uint32_t kVersion = 1;
// The header places magic at byte 0, seed at 4, version at 16 and key material at 40; every other
// header byte is written as zero.
constexpr size_t kSeedOffset = 4;
constexpr size_t kVersionOffset = 16;
constexpr size_t kKeyMaterialOffset = 40;
constexpr size_t kKeyMaterialSize = 16;
// Not a digit, so the seed's digits never merge with the filler.
constexpr char kKeyFiller = '#';

// Reads most significant byte first, so bytes 00 00 01 02 give 258.
uint32_t ReadBigEndian(const std::string& text, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(text[offset + i]);
    return value;
}

void WriteBigEndian(std::string& text, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) text[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// md5_digest answering 0 counts as success, and its 16-byte digest becomes the key.
bool DeriveKey(const uint8_t keyMaterial[16], uint32_t seed, unsigned char key[16]) {
    std::string source = DecrKeySource(keyMaterial, seed);
    return md5_digest(reinterpret_cast<const unsigned char*>(source.data()), static_cast<int>(source.size()), key,
                      16) == 0;
}

}  // namespace

std::string DecrKeySource(const uint8_t keyMaterial[16], uint32_t seed) {
    std::string source(kDecrKeySourceSize, kKeyFiller);
    std::memcpy(&source[0], keyMaterial, kKeyMaterialSize);
    std::string digits = std::to_string(seed);  // at most ten digits: ends at position 21, starts at 12 or later
    // The seed's decimal digits overwrite the last characters of the source, and '#' fills any gap
    // after the key material, so seed 7 ends the source in "#7".
    source.replace(kDecrKeySourceSize - digits.size(), digits.size(), digits);
    return source;
}

namespace {

void Unwrap(std::string& text) {
    // Text without the magic is taken as plain and left as it is.
    if (text.size() < 4 || ReadBigEndian(text, 0) != kMagic) return;
    // A version other than kVersion also leaves the text untouched.
    if (text.size() >= kVersionOffset + 4 && ReadBigEndian(text, kVersionOffset) != kVersion) return;
    if (text.size() < kDecrHeaderSize) {
        text.clear();
        return;
    }
    uint32_t seed = ReadBigEndian(text, kSeedOffset);
    size_t bodyLength = text.size() - kDecrHeaderSize;
    // The body length goes to Decrypt as an int, and the buffer adds one byte to it, hence the
    // INT_MAX - 1 limit.
    if (seed > kDecrMaxSeed || bodyLength > static_cast<size_t>(INT_MAX) - 1) {
        text.clear();
        return;
    }

    uint8_t keyMaterial[kKeyMaterialSize];
    std::memcpy(keyMaterial, text.data() + kKeyMaterialOffset, kKeyMaterialSize);
    unsigned char key[16] = {};
    if (!DeriveKey(keyMaterial, seed, key)) {
        text.clear();
        return;
    }
    // One zero byte more than the body, so the opened text always ends.
    std::vector<char> buffer(bodyLength + 1, '\0');
    std::memcpy(buffer.data(), text.data() + kDecrHeaderSize, bodyLength);
    if (Decrypt(key, reinterpret_cast<unsigned char*>(buffer.data()), static_cast<int>(bodyLength)) != 0) {
        text.clear();
        return;
    }
    // assign stops at the first zero byte, so a body holding zero bytes comes back cut.
    // SealDecrEnvelope refuses such plain text, so its envelopes come back whole.
    text.assign(buffer.data());
}

}  // namespace

void UnwrapDecrEnvelope(std::string& text) {
    try {
        Unwrap(text);
    } catch (...) {
        text.clear();
    }
}

std::string SealDecrEnvelope(const std::string& plain, uint32_t seed, const uint8_t keyMaterial[16]) {
    // An empty string answers every refusal here, and also a failed key derivation or encryption.
    if (seed > kDecrMaxSeed || plain.find('\0') != std::string::npos || plain.size() > static_cast<size_t>(INT_MAX))
        return std::string();
    // Header bytes not written below stay zero.
    std::string envelope(kDecrHeaderSize, '\0');
    WriteBigEndian(envelope, 0, kMagic);
    WriteBigEndian(envelope, kSeedOffset, seed);
    WriteBigEndian(envelope, kVersionOffset, kVersion);
    std::memcpy(&envelope[kKeyMaterialOffset], keyMaterial, kKeyMaterialSize);

    unsigned char key[16] = {};
    if (!DeriveKey(keyMaterial, seed, key)) return std::string();
    // The body has exactly the plain text's length, with no terminator stored.
    std::string body = plain;
    if (Encrypt(key, reinterpret_cast<unsigned char*>(body.data()), static_cast<int>(body.size())) != 0)
        return std::string();
    return envelope + body;
}
