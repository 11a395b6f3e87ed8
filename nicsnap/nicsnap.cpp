#include "nicsnap/nicsnap.h"

#include <cstring>

extern "C" {

int __cdecl NicSnap(unsigned char* buffer, int length) {
    if (buffer && length > 0) std::memset(buffer, 0, static_cast<size_t>(length));
    return 0;
}

int __cdecl NicSnap2(char* buffer) {
    if (buffer) std::strcpy(buffer, "000000000000");
    return 0;
}

unsigned long __cdecl GetCurrUsedIPUL(void) { return 0xFFFFFFFFul; }
unsigned long __cdecl GetCurrUsedIPUL2(void) { return 0; }
unsigned long __cdecl getGatewayIP(void) { return 0; }
}
