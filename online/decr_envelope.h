#pragma once
// Sealed rule files ("DECR" envelopes) are opened in place; any other text
// passes unchanged.
//
// Layout, multi-byte integers big-endian: 0 magic "DECR", 4 seed number,
// 16 version (1), 40 sixteen bytes of key material, 128 the enciphered body.
// The key is the MD5 digest of a 22-byte key source: the key material, then
// filler characters, with the seed's decimal digits ending at the last byte.

#include <cstdint>
#include <string>

constexpr size_t kDecrHeaderSize = 128;
constexpr size_t kDecrKeySourceSize = 22;
constexpr uint32_t kDecrMaxSeed = 999999999;  // nine decimal digits at most

// Opens a DECR envelope in place; the text ends at the first zero byte of the
// opened body. A text that starts with "DECR" and carries version 1 (or is too
// short to carry a version) but breaks the format, being shorter than its
// header or holding a seed above nine digits, is a damaged envelope and
// becomes empty: it holds no rule file.
void UnwrapDecrEnvelope(std::string& text);

// The 22-byte key source of an envelope.
std::string DecrKeySource(const uint8_t keyMaterial[16], uint32_t seed);

// Seals a text (without zero bytes) into an envelope; empty text when the
// seed has more than nine digits, the text holds a zero byte or the cipher
// failed.
std::string SealDecrEnvelope(const std::string& plain, uint32_t seed, const uint8_t keyMaterial[16]);
