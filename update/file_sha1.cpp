// The SHA-1 of an installer file, through sealkit.

#include "update/file_sha1.h"

#include <climits>

#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"
#include "sealkit/sealkit.h"

namespace {

// Reads go in pieces of 1 MiB (1,048,576 bytes): a 2.5 MiB file takes reads of 1, 1 and 0.5 MiB.
constexpr DWORD kReadChunk = 1u << 20;

// Fills bytes with the whole file from offset 0, whatever the handle's position was. Sizes above
// INT_MAX are refused because the digest takes an int length. A read that returns no bytes before
// the recorded size is reached, as when the file shrank, fails the whole read.
bool ReadWholeFile(HANDLE file, std::string& bytes) {
    LARGE_INTEGER size{};
    LARGE_INTEGER start{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > INT_MAX) return false;
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD want = static_cast<DWORD>(bytes.size() - done < kReadChunk ? bytes.size() - done : kReadChunk);
        DWORD read = 0;
        if (!::ReadFile(file, &bytes[done], want, &read, nullptr) || read == 0) return false;
        done += read;
    }
    return true;
}

}  // namespace

// The digest writes 20 bytes, which HexUpper turns into text. Input longer than an int can count,
// or a nonzero result from digest, gives an empty string.
std::string Sha1Hex(std::string_view bytes, Sha1Digest digest) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return {};
    unsigned char out[20] = {};
    if (digest(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), out,
               sizeof out) != 0)
        return {};
    return HexUpper(out, sizeof out);
}

std::string FileSha1Hex(HANDLE file) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return {};
    return Sha1Hex(bytes, &sha_digest);
}

// Other openers may only read while the hash runs; the handle closes when file leaves scope.
std::string FileSha1Hex(const std::wstring& path) {
    win::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    return FileSha1Hex(file.get());
}

bool Sha1HexMatches(const std::string& hex, const std::string& expected) {
    if (hex.empty() || hex.size() != expected.size()) return false;
    // Lengths of -1 make CompareStringA read both strings up to their terminator, so "ab12"
    // matches "AB12".
    return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, hex.c_str(), -1, expected.c_str(), -1) == CSTR_EQUAL;
}

bool FileSha1Matches(const std::wstring& path, const std::string& expected) {
    return Sha1HexMatches(FileSha1Hex(path), expected);
}
