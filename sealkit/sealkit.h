#pragma once
// Exports of sealkit.dll: digests and the cipher of sealed rule files.
// C calling convention; every export answers 0 on success and -1 on failure.

#ifdef __cplusplus
extern "C" {
#endif

#ifdef SEALKIT_BUILD
#define SEALKIT_API __declspec(dllexport)
#else
#define SEALKIT_API __declspec(dllimport)
#endif

// Standard MD5 (16 bytes) and SHA-1 (20 bytes); outputLength must hold the
// whole digest.
SEALKIT_API int __cdecl md5_digest(const unsigned char* input, int inputLength, unsigned char* output,
                                   int outputLength);
SEALKIT_API int __cdecl sha_digest(const unsigned char* input, int inputLength, unsigned char* output,
                                   int outputLength);
// AES-128 in counter mode under the 16-byte key, in place: the text keeps its
// length, and Encrypt and Decrypt are the same transformation.
SEALKIT_API int __cdecl Decrypt(const unsigned char* key, unsigned char* data, int dataLength);
SEALKIT_API int __cdecl Encrypt(const unsigned char* key, unsigned char* data, int dataLength);

#ifdef __cplusplus
}
#endif
