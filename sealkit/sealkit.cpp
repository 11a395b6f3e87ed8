#include "sealkit/sealkit.h"

extern "C" {

int __cdecl md5_digest(const unsigned char*, int, unsigned char*, int) { return -1; }
int __cdecl sha_digest(const unsigned char*, int, unsigned char*, int) { return -1; }
int __cdecl Decrypt(const unsigned char*, unsigned char*, int) { return -1; }
}
