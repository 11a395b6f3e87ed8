// Sealed rule files: any text opens to a text without zero bytes (or passes
// unchanged), and a text sealed under any seed and key opens to itself.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "online/decr_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string opened = text;
    UnwrapDecrEnvelope(opened);
    bool envelope = size >= 4 && std::memcmp(data, "DECR", 4) == 0;
    if (!envelope && opened != text) abort();
    if (envelope && opened != text && opened.find('\0') != std::string::npos) abort();

    if (size < 20) return 0;
    uint32_t seed;
    std::memcpy(&seed, data, 4);
    seed %= kDecrMaxSeed + 1;
    std::string plain(reinterpret_cast<const char*>(data) + 20, size - 20);
    plain.erase(std::remove(plain.begin(), plain.end(), '\0'), plain.end());
    std::string sealed = SealDecrEnvelope(plain, seed, data + 4);
    if (sealed.size() != kDecrHeaderSize + plain.size()) abort();
    UnwrapDecrEnvelope(sealed);
    if (sealed != plain) abort();
    return 0;
}
