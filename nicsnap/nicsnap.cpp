/*
 * Implements the exports of nicsnap.dll. NicSnap fills the caller's buffer with the chosen adapter
 * address and NicSnap2 turns it into 12 hex digits. The other three ask the system for the IPv4
 * address in use and the gateway. NicSnap catches everything thrown: a missing table or pattern
 * file is handled inside SnapAddress, and any other throw falls back to the tick-based address.
 */
#include "nicsnap/nicsnap.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <cstring>
#include <memory>
#include <vector>

#include "nicsnap/nic_table.h"

namespace {

constexpr unsigned long kUnknownAddress = 0xFFFFFFFFul;

// The table and the pattern file are read anew on every call.
void SnapAddress(unsigned char* buffer, size_t length) {
    std::vector<NicRow> rows;
    try {
        rows = FetchInterfaceTable();
    } catch (const exp_BadIfTableMgmt&) {
        // An unreadable table becomes an empty row list, so the choice ends with the tick-based
        // address.
        rows.clear();
    }
    std::unique_ptr<std::vector<std::string>> patterns;
    try {
        patterns = std::make_unique<std::vector<std::string>>(ReadPatternFile(PatternFilePath()));
    } catch (const exp_BadNicFile&) {
        // A missing or oversized pattern file leaves patterns null, which skips the preferred
        // pass; an empty file gives an empty list, which matches nothing.
        patterns.reset();
    }
    ChooseAdapterAddress(rows, patterns.get(), ::GetTickCount(), buffer, length);
}

// Stays in the buffer the caller gave, whatever failed.
void FallbackAddress(unsigned char* buffer, size_t length) {
    ChooseAdapterAddress({}, nullptr, ::GetTickCount(), buffer, length);
}

}  // namespace

extern "C" {

int __cdecl NicSnap(unsigned char* buffer, int length) {
    // Answers 0 in every case, including a null buffer or a non-positive length, so the return
    // value reports no outcome.
    if (!buffer || length <= 0) return 0;
    try {
        SnapAddress(buffer, static_cast<size_t>(length));
    } catch (...) {
        FallbackAddress(buffer, static_cast<size_t>(length));
    }
    return 0;
}

int __cdecl NicSnap2(char* buffer) {
    if (!buffer) return 0;
    // The buffer is thirteen zeroed bytes, but AddressText reads only its first six.
    unsigned char address[13] = {};
    NicSnap(address, sizeof address);
    AddressText(address, buffer);
    return 0;
}

unsigned long __cdecl GetCurrUsedIPUL(void) {
    DWORD index = 0;
    // Takes the index of the interface the system would use to reach any address, then answers
    // that interface's first entry in the IPv4 address table.
    if (::GetBestInterface(INADDR_ANY, &index) != NO_ERROR) return kUnknownAddress;
    ULONG size = 0;
    if (::GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) return kUnknownAddress;
    std::vector<unsigned char> block(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(block.data());
    if (::GetIpAddrTable(table, &size, FALSE) != NO_ERROR) return kUnknownAddress;
    // Uses the same clamp as the interface table, so rows beyond the block are never read.
    const size_t capacity = (size - offsetof(MIB_IPADDRTABLE, table)) / sizeof(MIB_IPADDRROW);
    const size_t count = table->dwNumEntries < capacity ? table->dwNumEntries : capacity;
    for (size_t i = 0; i < count; ++i) {
        // dwAddr is answered as the table holds it, in network byte order.
        if (table->table[i].dwIndex == index) return table->table[i].dwAddr;
    }
    return kUnknownAddress;
}

unsigned long __cdecl GetCurrUsedIPUL2(void) {
    char name[1024] = {};
    // Passing one byte less than the zeroed buffer keeps a terminator. This export answers 0 on
    // failure, where GetCurrUsedIPUL answers 0xFFFFFFFF.
    if (::gethostname(name, sizeof name - 1) != 0) return 0;
    const hostent* entry = ::gethostbyname(name);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]) return 0;
    unsigned long address = 0;
    // Copies the first address's four bytes as given, in network order.
    std::memcpy(&address, entry->h_addr_list[0], 4);
    return address;
}

unsigned long __cdecl getGatewayIP(void) {
    unsigned long source = GetCurrUsedIPUL();
    // An unknown address becomes 0 rather than being passed on as the 0xFFFFFFFF marker.
    if (source == kUnknownAddress) source = 0;
    MIB_IPFORWARDROW route{};
    if (::GetBestRoute(INADDR_ANY, source, &route) != NO_ERROR) return 0;
    // Answers the next hop of the best route to any address, or 0 when no route is found.
    return route.dwForwardNextHop;
}
}
