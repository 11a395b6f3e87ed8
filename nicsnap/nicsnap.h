#pragma once
// Exports of nicsnap.dll: the machine's adapter address, IPv4 address and
// gateway. Plain C functions with the C calling convention.

#ifdef __cplusplus
extern "C" {
#endif

#ifdef NICSNAP_BUILD
#define NICSNAP_API __declspec(dllexport)
#else
#define NICSNAP_API __declspec(dllimport)
#endif

NICSNAP_API int __cdecl NicSnap(unsigned char* buffer, int length);
NICSNAP_API int __cdecl NicSnap2(char* buffer);
NICSNAP_API unsigned long __cdecl GetCurrUsedIPUL(void);
NICSNAP_API unsigned long __cdecl GetCurrUsedIPUL2(void);
NICSNAP_API unsigned long __cdecl getGatewayIP(void);

#ifdef __cplusplus
}
#endif
