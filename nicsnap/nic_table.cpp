#include "nicsnap/nic_table.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <cstring>
#include <fstream>

namespace {

constexpr size_t kMaxPattern = 255;

// The process heap, zero-filled: the table as the system sizes it.
class HeapBlock {
public:
    explicit HeapBlock(size_t size) : data_(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size)) {}
    ~HeapBlock() {
        if (data_) ::HeapFree(::GetProcessHeap(), 0, data_);
    }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    void* get() const { return data_; }

private:
    void* data_;
};

}  // namespace

std::vector<NicRow> FetchInterfaceTable() {
    ULONG size = 0;
    if (::GetIfTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) throw exp_BadIfTableMgmt{};
    HeapBlock block(size);
    if (!block.get()) throw exp_BadIfTableMgmt{};
    auto* table = static_cast<MIB_IFTABLE*>(block.get());
    if (::GetIfTable(table, &size, FALSE) != NO_ERROR) throw exp_BadIfTableMgmt{};

    // The row count comes from the system; the rows must still fit the block.
    const size_t capacity = (size - offsetof(MIB_IFTABLE, table)) / sizeof(MIB_IFROW);
    const size_t count = table->dwNumEntries < capacity ? table->dwNumEntries : capacity;
    std::vector<NicRow> rows;
    for (size_t i = 0; i < count; ++i) {
        const MIB_IFROW& r = table->table[i];
        NicRow row;
        size_t descrLength = r.dwDescrLen < sizeof r.bDescr ? r.dwDescrLen : sizeof r.bDescr;
        const char* descr = reinterpret_cast<const char*>(r.bDescr);
        row.description.assign(descr, strnlen(descr, descrLength));
        size_t addressLength = r.dwPhysAddrLen < sizeof r.bPhysAddr ? r.dwPhysAddrLen : sizeof r.bPhysAddr;
        row.address.assign(r.bPhysAddr, r.bPhysAddr + addressLength);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> ReadPatternFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) throw exp_BadNicFile{};
    std::vector<std::string> patterns;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxPattern) line.resize(kMaxPattern);
        if (!line.empty()) patterns.push_back(line);
    }
    return patterns;
}
