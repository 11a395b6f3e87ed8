#pragma once
// Exports of sealkit.dll: digests and the cipher of sealed rule files.
// C calling convention.

#ifdef __cplusplus
extern "C" {
#endif

#ifdef SEALKIT_BUILD
#define SEALKIT_API __declspec(dllexport)
#else
#define SEALKIT_API __declspec(dllimport)
#endif

SEALKIT_API int __cdecl md5_digest(const unsigned char* input, int inputLength, unsigned char* output,
                                   int outputLength);
SEALKIT_API int __cdecl sha_digest(const unsigned char* input, int inputLength, unsigned char* output,
                                   int outputLength);
SEALKIT_API int __cdecl Decrypt(const unsigned char* key, unsigned char* data, int dataLength);

#ifdef __cplusplus
}
#endif
