#pragma once
// The scrambling of report datagrams: every 16-bit little-endian word XOR
// 0x6B4E, a last odd byte XOR 0x4E. Applying it twice gives the text back.

#include <cstddef>
#include <cstdint>

constexpr uint16_t kReportScramble = 0x6B4E;

void ScrambleReport(uint8_t* bytes, size_t length);
