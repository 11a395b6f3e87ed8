#include "report/report_scramble.h"

// XORs in place, two bytes per step from the start; a zero length leaves the buffer as it is.
void ScrambleReport(uint8_t* bytes, size_t length) {
    const uint8_t low = kReportScramble & 0xFF;
    const uint8_t high = kReportScramble >> 8;
    size_t i = 0;
    for (; i + 1 < length; i += 2) {
        bytes[i] ^= low;
        bytes[i + 1] ^= high;
    }
    if (i < length) bytes[i] ^= low;
}
