/*
 * Tests the choice of one adapter address from a table of description and address rows.
 * ChooseAdapterAddress takes the rows, an optional list of name patterns, a tick count and an
 * output buffer. It writes the chosen address, padded with zeros or cut to the length, or a
 * fallback of F0 E1 followed by the tick. The cases fix the order of rules: first a usable,
 * non-WAN row whose description contains a pattern, then the usable row with the most non-zero
 * bytes, then the fallback. AddressIsUsable, AddressText, ReadPatternFile and PatternFilePath are
 * checked on their own.
 */
#include "nicsnap/nic_choice.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "catalog/sysinfo/text.h"
#include "nicsnap/nic_table.h"
#include "tests/support/scratch.h"

namespace {

NicRow Row(const char* description, std::vector<uint8_t> address) { return NicRow{description, std::move(address)}; }

// The loopback address is empty, and the dial-up and RAS addresses are refused by AddressIsUsable.
// Counting non-zero bytes, WiFi has 3, both Ethernet rows 5, and the WAN row 3.
const NicRow kLoopback = Row("Software Loopback Interface 1", {});
const NicRow kDialUp = Row("WAN Miniport (PPP)", {0x00, 0x53, 0x45, 0x00, 0x00, 0x00});
const NicRow kRas = Row("RAS Async Adapter", {0x11, 0x22, 0x20, 0x52, 0x41, 0x53});
const NicRow kZero = Row("Null adapter", {0, 0, 0, 0, 0, 0});
const NicRow kWifi = Row("Intel(R) Wireless WiFi Link 4965AGN", {0x00, 0x1A, 0x2B, 0x00, 0x4D, 0x00});
const NicRow kEthernet = Row("Realtek PCIe GBE Family Controller", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
const NicRow kEthernet2 = Row("Intel(R) 82567LM Gigabit", {0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5D});
const NicRow kVirtual = Row("VMware Virtual Ethernet Adapter", {0x00, 0x50, 0x56, 0xC0, 0x00, 0x01});
const NicRow kWanEthernet = Row("Realtek WAN Ethernet", {0x00, 0x00, 0x00, 0x3C, 0x4D, 0x5E});

struct ChoiceCase {
    const char* name;
    std::vector<NicRow> rows;
    std::vector<std::string> patterns;
    bool withPatternFile;
    const char* expected;  // 12 hex digits; "fallback" for F0 E1 and the tick
};

TEST(NicChoice, Cases) {
    // Tick 0x44332211 lands in the fallback low byte first, so the expected text is F0E1 followed
    // by 11223344.
    const uint32_t tick = 0x44332211;
    // Scores: WiFi has 3 and Ethernet 5, so Ethernet wins. Ethernet2 ties Ethernet at 5 and the
    // earlier row is kept. "Realtek WAN" matches only the WAN row, which is skipped, so scoring
    // picks Ethernet. WiFi precedes Ethernet in the table, so it wins although "Realtek" is the
    // first pattern.
    const ChoiceCase cases[] = {
        {"loopback and dial-up only", {kLoopback, kDialUp}, {}, false, "fallback"},
        {"no rows at all", {}, {}, false, "fallback"},
        {"ras and zero addresses", {kRas, kZero}, {}, false, "fallback"},
        {"most non-zero bytes wins", {kLoopback, kWifi, kEthernet}, {}, false, "001A2B3C4D5E"},
        {"equal scores: first wins", {kLoopback, kEthernet2, kEthernet}, {}, false, "001B213A4C5D"},
        {"pattern beats a higher score", {kEthernet, kWifi}, {"Wireless"}, true, "001A2B004D00"},
        {"WAN rows never win by pattern", {kEthernet, kWanEthernet}, {"Realtek WAN"}, true, "001A2B3C4D5E"},
        {"first matching row in table order", {kVirtual, kWifi, kEthernet}, {"Realtek", "Wireless"}, true,
         "001A2B004D00"},
        {"pattern on an unusable address", {kDialUp, kWifi}, {"Miniport"}, true, "001A2B004D00"},
        {"pattern file without a match", {kWifi, kEthernet}, {"Broadcom"}, true, "001A2B3C4D5E"},
        {"empty pattern file", {kWifi, kEthernet}, {}, true, "001A2B3C4D5E"},
        {"row 0 unusable with all scores 0", {kZero, kLoopback}, {}, false, "fallback"},
    };
    // The 0xCC fill exposes bytes left unwritten. A null list means no pattern file, which the
    // "empty pattern file" case shows gives the same result as scoring alone.
    for (const auto& c : cases) {
        uint8_t buffer[8];
        std::memset(buffer, 0xCC, sizeof buffer);
        ChooseAdapterAddress(c.rows, c.withPatternFile ? &c.patterns : nullptr, tick, buffer, sizeof buffer);
        std::string expected = std::string(c.expected) == "fallback" ? "F0E111223344" : c.expected;
        EXPECT_EQ(expected, HexUpper(buffer, 6)) << c.name;
        // Addresses here are six bytes and the length is 8, so bytes 6 and 7 must be zero padding.
        EXPECT_EQ("0000", HexUpper(buffer + 6, 2)) << c.name;
    }
}

TEST(NicChoice, AddressIsUsable) {
    struct Case {
        std::vector<uint8_t> address;
        bool usable;
    };
    // Only an all-zero prefix and the two exact byte runs below are refused; changing their last
    // byte makes them usable. Only the first six bytes count, and a short address reads as
    // zero-padded, so {0x02} passes.
    const Case cases[] = {
        {{}, false},
        {{0, 0, 0, 0, 0, 0}, false},
        {{0x00, 0x53, 0x45, 0x00, 0x00, 0x00}, false},
        {{0x00, 0x53, 0x45, 0x00, 0x00, 0x01}, true},
        {{0xAA, 0xBB, 0x20, 0x52, 0x41, 0x53}, false},
        {{0xAA, 0xBB, 0x20, 0x52, 0x41, 0x54}, true},
        {{0, 0, 0, 0, 0, 0, 0x12, 0x34}, false},  // only the first six bytes are looked at
        {{0x02}, true},
        {{0x00, 0x53, 0x45}, false},  // short: missing bytes count as zero
    };
    for (const auto& c : cases) EXPECT_EQ(c.usable, AddressIsUsable(c.address)) << HexUpper(c.address.data(), c.address.size());
}

TEST(NicChoice, NeverWritesPastTheBuffer) {
    // Eight bytes: length 4 keeps the first four, and length 13 appends five zeros. With no rows,
    // length 3 gives F0 E1 and the tick's low byte 11, and length 1 gives Ethernet's first byte
    // 00.
    const NicRow eight = Row("Long address", {1, 2, 3, 4, 5, 6, 7, 8});
    struct Case {
        std::vector<NicRow> rows;
        size_t length;
        const char* expected;
    };
    const Case cases[] = {
        {{eight}, 4, "01020304"},
        {{eight}, 8, "0102030405060708"},
        {{eight}, 13, "01020304050607080000000000"},
        {{}, 3, "F0E111"},
        {{kEthernet}, 1, "00"},
    };
    for (const auto& c : cases) {
        uint8_t buffer[16];
        std::memset(buffer, 0xCC, sizeof buffer);
        ChooseAdapterAddress(c.rows, nullptr, 0x44332211, buffer, c.length);
        EXPECT_EQ(c.expected, HexUpper(buffer, c.length));
        // The buffer has 16 bytes, so index c.length is always inside it and must still hold the
        // fill.
        EXPECT_EQ(0xCC, buffer[c.length]) << c.length;
    }
}

TEST(NicChoice, AddressText) {
    const uint8_t address[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // Fourteen chars let index 13 show whether anything past the twelve digits and terminator was
    // written.
    char text[14];
    std::memset(text, 'x', sizeof text);
    AddressText(address, text);
    EXPECT_STREQ("001A2B3C4D5E", text);
    EXPECT_EQ('x', text[13]);
}

TEST(NicPatternFile, LinesAndLimits) {
    ScratchFolder folder;
    std::string longLine(300, 'L');
    // A CRLF line, an empty line, an LF line, 300 letters, and a last line with no newline.
    WriteFileBytes(folder.file(L"nicdescr.dat"), "Realtek\r\n\r\nIntel(R) PRO\n" + longLine + "\nBroadcom");
    std::vector<std::string> patterns = ReadPatternFile(folder.file(L"nicdescr.dat"));
    // The empty line is dropped, the CR is stripped, the long line is cut to 255 chars, and the
    // unterminated last line is kept.
    ASSERT_EQ(4u, patterns.size());
    EXPECT_EQ("Realtek", patterns[0]);
    EXPECT_EQ("Intel(R) PRO", patterns[1]);
    EXPECT_EQ(std::string(255, 'L'), patterns[2]);
    EXPECT_EQ("Broadcom", patterns[3]);
    // Both a missing file and a folder throw exp_BadNicFile.
    EXPECT_THROW(ReadPatternFile(folder.file(L"missing.dat")), exp_BadNicFile);
    EXPECT_THROW(ReadPatternFile(folder.path()), exp_BadNicFile);
}

// A file past the cap is no list of adapter names: it is not read at all,
// and the choice falls back to scoring the adapters.
TEST(NicPatternFile, SizeCap) {
    ScratchFolder folder;
    // The text is exactly kMaxPatternFile bytes, "Realtek\n" then x's, and gives two patterns; one
    // byte more throws, so the cap includes its own size.
    std::string atCap(kMaxPatternFile, 'x');
    atCap.replace(0, 8, "Realtek\n");
    WriteFileBytes(folder.file(L"nicdescr.dat"), atCap);
    ASSERT_EQ(2u, ReadPatternFile(folder.file(L"nicdescr.dat")).size());
    WriteFileBytes(folder.file(L"nicdescr.dat"), atCap + "\n");
    EXPECT_THROW(ReadPatternFile(folder.file(L"nicdescr.dat")), exp_BadNicFile);
}

// The pattern file of the library is looked up in the folder of the module
// holding the code, whatever the current folder is.
TEST(NicPatternFile, LookedUpBesideTheModule) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring expected(self);
    // Adding 1 to find_last_of keeps the backslash, so the expected path is the executable's
    // folder joined to the file name.
    expected = expected.substr(0, expected.find_last_of(L'\\') + 1) + L"nicdescr.dat";
    ScratchFolder elsewhere;
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(elsewhere.path().c_str());
    std::wstring looked = PatternFilePath();
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(expected, looked);
}

}  // namespace
