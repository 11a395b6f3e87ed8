#pragma once
// Included before every file of the native build: the program's headers spell
// the DLL and calling-convention keywords of Windows, which mean nothing here.
#define __cdecl
#define __declspec(x)
