#include "update/file_sha1.h"

#include <windows.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "catalog/sysinfo/text.h"
#include "sealkit/sealkit.h"

std::string FileSha1Hex(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() > static_cast<size_t>(INT_MAX)) return {};
    unsigned char digest[20] = {};
    sha_digest(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), digest,
               sizeof digest);
    return HexUpper(digest, sizeof digest);
}

bool FileSha1Matches(const std::wstring& path, const std::string& expected) {
    std::string hex = FileSha1Hex(path);
    if (hex.empty() || hex.size() != expected.size()) return false;
    return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, hex.c_str(), -1, expected.c_str(), -1) == CSTR_EQUAL;
}
