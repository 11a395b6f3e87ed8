// The 32-bit FNV-1a hash of a byte run, for the hash tables of the names in memory.
#pragma once

#include <cstdint>
#include <string_view>

inline uint32_t HashBytes(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}
