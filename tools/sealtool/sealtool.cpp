// sealtool <plain.json> <sealed.json> [seed]
//   Seals a rule file into a DECR envelope with fresh random key material;
//   the seed (at most nine digits) is random unless given.
// sealtool --open <sealed.json> <plain.json>
//   Opens a file as the program reads rule files (plain files pass as they
//   are), to check what was published.

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>

#include "online/decr_envelope.h"

namespace {

bool RandomBytes(void* out, DWORD size) {
    HCRYPTPROV provider = 0;
    if (!::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
    bool ok = ::CryptGenRandom(provider, size, static_cast<BYTE*>(out)) != FALSE;
    ::CryptReleaseContext(provider, 0);
    return ok;
}

std::string ReadFileBytes(const wchar_t* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteFileBytes(const wchar_t* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage() {
    std::fwprintf(stderr,
                  L"usage: sealtool <plain.json> <sealed.json> [seed 0-999999999]\n"
                  L"       sealtool --open <sealed.json> <plain.json>\n");
    return 2;
}

int Open(const wchar_t* from, const wchar_t* to) {
    std::string text = ReadFileBytes(from);
    UnwrapDecrEnvelope(text);
    if (!WriteFileBytes(to, text)) {
        std::fwprintf(stderr, L"sealtool: cannot write %ls\n", to);
        return 1;
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"--open") == 0) return Open(argv[2], argv[3]);
    if (argc != 3 && argc != 4) return Usage();
    uint32_t seed = 0;
    if (argc == 4) {
        wchar_t* end = nullptr;
        unsigned long long value = std::wcstoull(argv[3], &end, 10);
        if (!*argv[3] || *end || value > kDecrMaxSeed) return Usage();
        seed = static_cast<uint32_t>(value);
    } else {
        if (!RandomBytes(&seed, sizeof seed)) return 1;
        seed %= kDecrMaxSeed + 1;
    }
    uint8_t material[16];
    if (!RandomBytes(material, sizeof material)) return 1;

    std::string plain = ReadFileBytes(argv[1]);
    if (plain.empty()) {
        std::fwprintf(stderr, L"sealtool: %ls is empty or unreadable\n", argv[1]);
        return 1;
    }
    std::string sealed = SealDecrEnvelope(plain, seed, material);
    if (sealed.empty()) {
        std::fwprintf(stderr, L"sealtool: %ls cannot be sealed (zero byte in the text?)\n", argv[1]);
        return 1;
    }
    if (!WriteFileBytes(argv[2], sealed)) {
        std::fwprintf(stderr, L"sealtool: cannot write %ls\n", argv[2]);
        return 1;
    }
    return 0;
}
