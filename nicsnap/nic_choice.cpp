/*
 * Picks the hardware address that identifies the machine from an interface table. Rows whose
 * description holds a pattern are tried first, then the row with the most non-zero address bytes,
 * then an address built from the tick. Hex text of the first six bytes is the common form for the
 * usability test and for AddressText.
 */
#include "nicsnap/nic_choice.h"

#include <cstring>

namespace {

constexpr size_t kCompared = 6;
constexpr size_t kMaxAddress = 8;

// Short addresses are padded with zero bytes to six, so {0xAB} gives "AB0000000000".
std::string HexOfFirstSix(const std::vector<uint8_t>& address) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < kCompared; ++i) {
        uint8_t b = i < address.size() ? address[i] : 0;
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

bool HasAnyPattern(const std::string& description, const std::vector<std::string>& patterns) {
    for (const auto& pattern : patterns) {
        if (!pattern.empty() && description.find(pattern) != std::string::npos) return true;
    }
    return false;
}

// Unusable addresses score 0; any other address gets one point per non-zero byte among its first
// eight, so 00-1A-2B-00-00-3C scores 3.
int Score(const NicRow& row) {
    if (!AddressIsUsable(row.address)) return 0;
    int score = 0;
    for (size_t i = 0; i < row.address.size() && i < kMaxAddress; ++i) score += row.address[i] != 0;
    return score;
}

void CopyAddress(const std::vector<uint8_t>& address, uint8_t* buffer, size_t length) {
    size_t count = address.size();
    if (count > kMaxAddress) count = kMaxAddress;
    if (count > length) count = length;
    if (count) std::memcpy(buffer, address.data(), count);
}

// The first match in table order wins. A pattern list that is empty, or holds only empty strings,
// matches nothing.
const NicRow* PreferredRow(const std::vector<NicRow>& rows, const std::vector<std::string>& patterns) {
    for (const auto& row : rows) {
        if (HasAnyPattern(row.description, patterns) && row.description.find("WAN") == std::string::npos &&
            AddressIsUsable(row.address))
            return &row;
    }
    return nullptr;
}

// Ties keep the earliest row, because only a strictly greater score replaces best. A table of only
// unusable rows returns its first row with score 0, and the caller rejects that row.
const NicRow* BestScoredRow(const std::vector<NicRow>& rows) {
    if (rows.empty()) return nullptr;
    const NicRow* best = &rows[0];
    int bestScore = Score(rows[0]);
    for (const auto& row : rows) {
        int score = Score(row);
        if (score > bestScore) {
            best = &row;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

bool AddressIsUsable(const std::vector<uint8_t>& address) {
    if (address.empty()) return false;
    std::string hex = HexOfFirstSix(address);
    return hex != "000000000000" && hex != "005345000000" && hex.compare(4, 8, "20524153") != 0;
}

void ChooseAdapterAddress(const std::vector<NicRow>& rows, const std::vector<std::string>* patterns, uint32_t tick,
                          uint8_t* buffer, size_t length) {
    if (!buffer) return;
    std::memset(buffer, 0, length);
    // A null patterns pointer skips the preferred pass entirely.
    const NicRow* chosen = patterns ? PreferredRow(rows, *patterns) : nullptr;
    if (!chosen) {
        chosen = BestScoredRow(rows);
        if (chosen && !AddressIsUsable(chosen->address)) chosen = nullptr;
    }
    if (chosen) {
        CopyAddress(chosen->address, buffer, length);
        return;
    }
    // The fallback is F0 E1 followed by the tick's four bytes, lowest first: tick 0x01020304 gives
    // F0 E1 04 03 02 01.
    const uint8_t fallback[kCompared] = {0xF0,
                                         0xE1,
                                         static_cast<uint8_t>(tick),
                                         static_cast<uint8_t>(tick >> 8),
                                         static_cast<uint8_t>(tick >> 16),
                                         static_cast<uint8_t>(tick >> 24)};
    // Only as many fallback bytes as length allows are copied; the rest stay zero from the memset.
    std::memcpy(buffer, fallback, length < kCompared ? length : kCompared);
}

// Always reads exactly six bytes. Each byte becomes two upper-case digits, high nibble first, so
// 0x0A becomes "0A".
void AddressText(const uint8_t address[6], char text[13]) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < kCompared; ++i) {
        text[2 * i] = kDigits[address[i] >> 4];
        text[2 * i + 1] = kDigits[address[i] & 0x0F];
    }
    text[12] = '\0';
}
