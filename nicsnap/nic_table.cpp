/*
 * Reads the two live inputs of the adapter choice. GetIfTable supplies the interface table, which
 * is copied into NicRow values, and the pattern file beside this module is split into lines.
 * HeapBlock and FileHandle release the table memory and the file handle on every exit path,
 * including throws. Failures become exp_BadIfTableMgmt or exp_BadNicFile for the caller to catch.
 */
#include "nicsnap/nic_table.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <cstring>

namespace {

constexpr size_t kMaxPattern = 255;

// The process heap, zero-filled: the table as the system sizes it.
class HeapBlock {
public:
    // HeapAlloc answers null instead of throwing, so users of the block check get() before
    // touching it.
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

class FileHandle {
public:
    // INVALID_HANDLE_VALUE is stored as null, so a single check of get() also covers a failed
    // CreateFileW.
    explicit FileHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~FileHandle() {
        if (handle_) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

std::vector<NicRow> FetchInterfaceTable() {
    ULONG size = 0;
    // The first call, with no buffer, only asks for the size. Any answer other than
    // ERROR_INSUFFICIENT_BUFFER, or a size of zero, counts as failure.
    if (::GetIfTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) throw exp_BadIfTableMgmt{};
    HeapBlock block(size);
    if (!block.get()) throw exp_BadIfTableMgmt{};
    auto* table = static_cast<MIB_IFTABLE*>(block.get());
    if (::GetIfTable(table, &size, FALSE) != NO_ERROR) throw exp_BadIfTableMgmt{};

    // The row count comes from the system; the rows must still fit the block.
    const size_t capacity = (size - offsetof(MIB_IFTABLE, table)) / sizeof(MIB_IFROW);
    // Clamping dwNumEntries to capacity keeps every table->table[i] inside the block.
    const size_t count = table->dwNumEntries < capacity ? table->dwNumEntries : capacity;
    std::vector<NicRow> rows;
    for (size_t i = 0; i < count; ++i) {
        const MIB_IFROW& r = table->table[i];
        NicRow row;
        // Lengths reported by the row are clamped to its fixed arrays, and the description also
        // stops at its first zero byte.
        size_t descrLength = r.dwDescrLen < sizeof r.bDescr ? r.dwDescrLen : sizeof r.bDescr;
        const char* descr = reinterpret_cast<const char*>(r.bDescr);
        row.description.assign(descr, strnlen(descr, descrLength));
        size_t addressLength = r.dwPhysAddrLen < sizeof r.bPhysAddr ? r.dwPhysAddrLen : sizeof r.bPhysAddr;
        // An adapter reporting a zero-length address gives an empty vector, which AddressIsUsable
        // rejects.
        row.address.assign(r.bPhysAddr, r.bPhysAddr + addressLength);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::wstring PatternFilePath() {
    HMODULE self = nullptr;
    // Finds the module that contains this function's code, not the process executable, and leaves
    // its reference count unchanged.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&PatternFilePath), &self))
        return std::wstring();
    std::wstring path(MAX_PATH, L'\0');
    // The buffer doubles until GetModuleFileNameW answers less than its size, because an answer
    // equal to the size means the name was cut.
    for (;;) {
        DWORD length = ::GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Keeps the folder with its trailing separator. A path with no separator gives an empty
    // string, which ReadPatternFile refuses.
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    return path.substr(0, slash + 1) + L"nicdescr.dat";
}

std::vector<std::string> ReadPatternFile(const std::wstring& path) {
    if (path.empty()) throw exp_BadNicFile{};
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // The size is checked before allocating, so the text never exceeds kMaxPatternFile bytes.
    if (!file.get() || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxPatternFile) throw exp_BadNicFile{};
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && !::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
        throw exp_BadNicFile{};
    // A short read is kept rather than refused, and the text shrinks to what arrived.
    text.resize(read);

    std::vector<std::string> patterns;
    size_t start = 0;
    while (start < text.size()) {
        // Lines end at \n, with an optional \r before it; a last line without \n is still taken.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines are cut to 255 bytes after the \r has been removed.
        if (line.size() > kMaxPattern) line.resize(kMaxPattern);
        if (!line.empty()) patterns.push_back(line);
        start = end + 1;
    }
    return patterns;
}
