#include <winsock2.h>

#include "nicsnap/nicsnap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "catalog/sysinfo/text.h"
#include "nicsnap/nic_table.h"
#include "tests/support/scratch.h"

namespace {

// The live system: whatever Wine or Windows reports, the exports give a
// defined answer inside the caller's buffer.
TEST(NicSnapLive, FillsOnlyTheGivenLength) {
    unsigned char buffer[16];
    std::memset(buffer, 0xCC, sizeof buffer);
    NicSnap(buffer, 8);
    for (size_t i = 8; i < sizeof buffer; ++i) EXPECT_EQ(0xCC, buffer[i]);
    std::vector<uint8_t> address(buffer, buffer + 6);
    EXPECT_TRUE(AddressIsUsable(address) || (buffer[0] == 0xF0 && buffer[1] == 0xE1)) << HexUpper(buffer, 8);

    std::memset(buffer, 0xCC, sizeof buffer);
    NicSnap(buffer, 2);
    EXPECT_EQ(0xCC, buffer[2]);
    EXPECT_EQ(0, NicSnap(nullptr, 8));
    EXPECT_EQ(0, NicSnap(buffer, 0));
}

TEST(NicSnapLive, TextMatchesTheAddress) {
    unsigned char address[8] = {};
    NicSnap(address, 8);
    char text[16];
    std::memset(text, 'x', sizeof text);
    NicSnap2(text);
    EXPECT_EQ('\0', text[12]);
    EXPECT_EQ('x', text[13]);
    EXPECT_EQ(12u, std::strlen(text));
    // The fallback carries the tick count and may change between the calls.
    if (address[0] != 0xF0 || address[1] != 0xE1) {
        EXPECT_EQ(HexUpper(address, 6), text);
    }
}

// The pattern file is looked up in the current folder: a pattern naming the
// live table's last usable adapter makes it win.
TEST(NicSnapLive, PatternFileInCurrentFolder) {
    std::vector<NicRow> rows = FetchInterfaceTable();
    const NicRow* last = nullptr;
    for (const auto& row : rows) {
        if (AddressIsUsable(row.address) && !row.description.empty() && row.description.find("WAN") == std::string::npos)
            last = &row;
    }
    if (!last) GTEST_SKIP() << "no usable adapter on this machine";

    ScratchFolder folder;
    WriteFileBytes(folder.file(L"nicdescr.dat"), "no such adapter\n" + last->description + "\n");
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(folder.path().c_str());
    unsigned char buffer[8] = {};
    NicSnap(buffer, 8);
    ::SetCurrentDirectoryW(previous);
    std::vector<uint8_t> expected = last->address;
    expected.resize(8, 0);
    EXPECT_EQ(HexUpper(expected.data(), 8), HexUpper(buffer, 8));
}

TEST(NicSnapLive, AddressQueriesAnswer) {
    WSADATA sockets;
    ASSERT_EQ(0, ::WSAStartup(0x0202, &sockets));
    unsigned long used = GetCurrUsedIPUL();
    unsigned long byName = GetCurrUsedIPUL2();
    unsigned long gateway = getGatewayIP();
    ::WSACleanup();
    // No fixed values on a test machine; a known address is a real one, and
    // the by-name and gateway queries use 0 for "unknown".
    EXPECT_NE(0ul, used);
    EXPECT_NE(0xFFFFFFFFul, byName);
    EXPECT_NE(0xFFFFFFFFul, gateway);
}

}  // namespace
