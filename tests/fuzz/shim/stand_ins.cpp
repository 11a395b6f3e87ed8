// Native stand-ins for the program's own pieces that the parsers under
// fuzzing call but that need Windows: the diagnostic log (the channels are
// on, so the messages are still built, and go nowhere), the data folder, and
// sealkit.dll's digest and cipher (any keyed transformation that keeps the
// length serves the envelope's framing; the real one is AES through
// CryptoAPI).

#include <cstdint>
#include <cstring>
#include <string>

#include "infra/data_folder.h"
#include "infra/diag_log.h"
#include "sealkit/sealkit.h"

void DiagLog(std::wstring_view) {}

condition_dump::condition_dump(bool enabled) : sink_(&DiagLog) { enable(enabled); }
condition_dump::~condition_dump() = default;
void condition_dump::enable(bool on) { sink_ = on ? &DiagLog : [](std::wstring_view) {}; }

condition_dump& ScanDump() {
    static condition_dump dump(true);
    return dump;
}
condition_dump& LnkMonitorDump() {
    static condition_dump dump(true);
    return dump;
}
condition_dump& FileMonitorDump() {
    static condition_dump dump(true);
    return dump;
}

std::wstring DataFolderPath() { return L"C:\\Users\\fuzz\\AppData\\Roaming\\quendo\\"; }

extern "C" {

int md5_digest(const unsigned char* input, int inputLength, unsigned char* output, int outputLength) {
    if (inputLength < 0 || (!input && inputLength > 0) || !output || outputLength < 16) return -1;
    uint64_t a = 14695981039346656037ull, b = 1099511628211ull;
    for (int i = 0; i < inputLength; ++i) {
        a = (a ^ input[i]) * 1099511628211ull;
        b = (b + input[i]) * 6364136223846793005ull + 1442695040888963407ull;
    }
    std::memcpy(output, &a, 8);
    std::memcpy(output + 8, &b, 8);
    return 0;
}

int Decrypt(const unsigned char* key, unsigned char* data, int dataLength) {
    if (!key || dataLength < 0 || (!data && dataLength > 0)) return -1;
    for (int i = 0; i < dataLength; ++i) data[i] ^= static_cast<unsigned char>(key[i % 16] + i / 16);
    return 0;
}

int Encrypt(const unsigned char* key, unsigned char* data, int dataLength) { return Decrypt(key, data, dataLength); }
}
