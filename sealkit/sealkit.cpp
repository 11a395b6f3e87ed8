#include "sealkit/sealkit.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

// The cipher of sealed files is AES-128 in counter mode (NIST SP 800-38A):
// the keystream block i is AES_k(counter_i), where counter_i is i written as a
// 128-bit big-endian number starting at 0 (no nonce: every sealed file gets
// its own key from its envelope). Counter mode keeps the text's length, so a
// sealed body opens in place. CryptoAPI supplies AES; counter mode is built
// here on its ECB mode.

namespace {

constexpr DWORD kAesBlock = 16;

class CryptContext {
public:
    explicit CryptContext(DWORD provider) {
        if (!::CryptAcquireContextW(&handle_, nullptr, nullptr, provider, CRYPT_VERIFYCONTEXT)) handle_ = 0;
    }
    ~CryptContext() {
        if (handle_) ::CryptReleaseContext(handle_, 0);
    }
    CryptContext(const CryptContext&) = delete;
    CryptContext& operator=(const CryptContext&) = delete;
    HCRYPTPROV get() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};

class CryptHash {
public:
    CryptHash(HCRYPTPROV provider, ALG_ID algorithm) {
        if (!provider || !::CryptCreateHash(provider, algorithm, 0, 0, &handle_)) handle_ = 0;
    }
    ~CryptHash() {
        if (handle_) ::CryptDestroyHash(handle_);
    }
    CryptHash(const CryptHash&) = delete;
    CryptHash& operator=(const CryptHash&) = delete;
    HCRYPTHASH get() const { return handle_; }

private:
    HCRYPTHASH handle_ = 0;
};

class CryptKey {
public:
    CryptKey() = default;
    ~CryptKey() {
        if (handle_) ::CryptDestroyKey(handle_);
    }
    CryptKey(const CryptKey&) = delete;
    CryptKey& operator=(const CryptKey&) = delete;
    HCRYPTKEY* put() { return &handle_; }
    HCRYPTKEY get() const { return handle_; }

private:
    HCRYPTKEY handle_ = 0;
};

int Digest(ALG_ID algorithm, DWORD size, const unsigned char* input, int inputLength, unsigned char* output,
           int outputLength) {
    if (inputLength < 0 || (!input && inputLength > 0) || !output || outputLength < static_cast<int>(size)) return -1;
    CryptContext context(PROV_RSA_FULL);
    CryptHash hash(context.get(), algorithm);
    if (!hash.get()) return -1;
    if (!::CryptHashData(hash.get(), input, static_cast<DWORD>(inputLength), 0)) return -1;
    DWORD length = size;
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, output, &length, 0) || length != size) return -1;
    return 0;
}

struct AesKeyBlob {
    BLOBHEADER header;
    DWORD keySize;
    BYTE key[16];
};

bool ImportAesKey(HCRYPTPROV provider, const unsigned char* key, CryptKey& out) {
    AesKeyBlob blob{};
    blob.header.bType = PLAINTEXTKEYBLOB;
    blob.header.bVersion = CUR_BLOB_VERSION;
    blob.header.aiKeyAlg = CALG_AES_128;
    blob.keySize = sizeof blob.key;
    std::memcpy(blob.key, key, sizeof blob.key);
    bool ok = ::CryptImportKey(provider, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0, out.put()) != FALSE;
    SecureZeroMemory(&blob, sizeof blob);
    if (!ok) return false;
    DWORD mode = CRYPT_MODE_ECB;
    return ::CryptSetKeyParam(out.get(), KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0) != FALSE;
}

void WriteCounter(unsigned char* block, unsigned long long index) {
    std::memset(block, 0, kAesBlock);
    for (int i = 15; i >= 8; --i) {
        block[i] = static_cast<unsigned char>(index & 0xFF);
        index >>= 8;
    }
}

int CounterMode(const unsigned char* key, unsigned char* data, int dataLength) {
    if (!key || dataLength < 0 || (!data && dataLength > 0)) return -1;
    if (dataLength == 0) return 0;
    CryptContext context(PROV_RSA_AES);
    if (!context.get()) return -1;
    CryptKey aes;
    if (!ImportAesKey(context.get(), key, aes)) return -1;

    // Whole batches of counter blocks per call keep CryptoAPI's overhead low
    // without a keystream as large as the text.
    constexpr size_t kBatchBlocks = 4096;
    std::vector<unsigned char> stream(kBatchBlocks * kAesBlock);
    const size_t total = static_cast<size_t>(dataLength);
    unsigned long long counter = 0;
    for (size_t done = 0; done < total;) {
        size_t blocks = (total - done + kAesBlock - 1) / kAesBlock;
        if (blocks > kBatchBlocks) blocks = kBatchBlocks;
        for (size_t b = 0; b < blocks; ++b) WriteCounter(&stream[b * kAesBlock], counter++);
        DWORD length = static_cast<DWORD>(blocks * kAesBlock);
        // Final stays FALSE: the counter blocks are whole, so no padding.
        if (!::CryptEncrypt(aes.get(), 0, FALSE, 0, stream.data(), &length, static_cast<DWORD>(stream.size())) ||
            length != blocks * kAesBlock)
            return -1;
        size_t take = total - done < length ? total - done : length;
        for (size_t i = 0; i < take; ++i) data[done + i] ^= stream[i];
        done += take;
    }
    SecureZeroMemory(stream.data(), stream.size());
    return 0;
}

}  // namespace

extern "C" {

int __cdecl md5_digest(const unsigned char* input, int inputLength, unsigned char* output, int outputLength) {
    return Digest(CALG_MD5, 16, input, inputLength, output, outputLength);
}

int __cdecl sha_digest(const unsigned char* input, int inputLength, unsigned char* output, int outputLength) {
    return Digest(CALG_SHA1, 20, input, inputLength, output, outputLength);
}

int __cdecl Decrypt(const unsigned char* key, unsigned char* data, int dataLength) {
    try {
        return CounterMode(key, data, dataLength);
    } catch (...) {
        return -1;
    }
}

int __cdecl Encrypt(const unsigned char* key, unsigned char* data, int dataLength) {
    return Decrypt(key, data, dataLength);
}
}
