#pragma once
// Choosing the adapter whose hardware address identifies the machine, from an
// interface table and the optional description patterns. Kept apart from
// fetching the table so the choice can be fed any table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NicRow {
    std::string description;       // as the system gives it, up to 256 bytes
    std::vector<uint8_t> address;  // at most 8 bytes; may be empty
};

// False for a missing or empty address, all zeros, 00-53-45-00-00-00, or one
// whose last four of six bytes are 20-52-41-53; bytes past the address's
// length count as zero.
bool AddressIsUsable(const std::vector<uint8_t>& address);

// Fills buffer (zeroed first, never written past length) with the chosen
// address: the first usable row whose description holds a pattern and not
// "WAN" (only when patterns is given), else the first row with the most
// non-zero bytes among usable ones, else F0 E1 and tick in little-endian.
void ChooseAdapterAddress(const std::vector<NicRow>& rows, const std::vector<std::string>* patterns, uint32_t tick,
                          uint8_t* buffer, size_t length);

// Bytes 0-5 as 12 upper-case hexadecimal digits and a zero: 13 bytes of text.
void AddressText(const uint8_t address[6], char text[13]);
