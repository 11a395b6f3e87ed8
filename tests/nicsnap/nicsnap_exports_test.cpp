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

// The pattern file is looked up beside the library, never in the current
// folder. A copy of the library in a folder of its own, with a pattern
// naming one usable adapter there and one naming another in the current
// folder: the one beside the library wins.
TEST(NicSnapLive, PatternFileBesideTheLibraryNotInTheCurrentFolder) {
    std::vector<const NicRow*> usable;
    std::vector<NicRow> rows = FetchInterfaceTable();
    for (const auto& row : rows) {
        if (AddressIsUsable(row.address) && !row.description.empty() && row.description.find("WAN") == std::string::npos)
            usable.push_back(&row);
    }
    if (usable.size() < 2) GTEST_SKIP() << "fewer than two usable adapters on this machine";

    wchar_t name[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameW(::GetModuleHandleW(L"nicsnap.dll"), name, MAX_PATH));
    // Wine names a module that lies outside every drive "unix\...", a name
    // that opens only in its long form.
    std::wstring library = name;
    if (library.compare(0, 5, L"unix\\") == 0) library = L"\\\\?\\" + library;
    ScratchFolder libraryFolder, currentFolder;
    const std::wstring copy = libraryFolder.file(L"nicsnap_copy.dll");
    ASSERT_TRUE(::CopyFileW(library.c_str(), copy.c_str(), FALSE)) << ::GetLastError();
    // Each pattern names one adapter only: the first and the last usable one.
    const NicRow* besideLibrary = usable.back();
    const NicRow* inCurrent = usable.front();
    WriteFileBytes(libraryFolder.file(L"nicdescr.dat"), besideLibrary->description + "\n");
    WriteFileBytes(currentFolder.file(L"nicdescr.dat"), inCurrent->description + "\n");

    HMODULE module = ::LoadLibraryW(copy.c_str());
    ASSERT_NE(nullptr, module);
    auto snap = reinterpret_cast<decltype(&NicSnap)>(::GetProcAddress(module, "NicSnap"));
    ASSERT_NE(nullptr, snap);
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(currentFolder.path().c_str());
    unsigned char buffer[8] = {};
    snap(buffer, 8);
    ::SetCurrentDirectoryW(previous);
    ::FreeLibrary(module);
    std::vector<uint8_t> expected = besideLibrary->address;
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
