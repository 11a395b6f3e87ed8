// Sealed rule files: any text opens to a text without zero bytes (or passes
// unchanged), and a text sealed under any seed and key opens to itself.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "online/decr_envelope.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string opened = text;
    UnwrapDecrEnvelope(opened);
    bool envelope = size >= 4 && std::memcmp(data, "DECR", 4) == 0;
    Check(envelope || opened == text);
    Check(opened == text || opened.find('\0') == std::string::npos);

    if (size < 20) return 0;
    uint32_t seed;
    std::memcpy(&seed, data, 4);
    seed %= kDecrMaxSeed + 1;
    std::string plain(reinterpret_cast<const char*>(data) + 20, size - 20);
    plain.erase(std::remove(plain.begin(), plain.end(), '\0'), plain.end());
    std::string sealed = SealDecrEnvelope(plain, seed, data + 4);
    Check(sealed.size() == kDecrHeaderSize + plain.size());
    UnwrapDecrEnvelope(sealed);
    Check(sealed == plain);
    return 0;
}
