/*
 * Aliases give the Win32 names fixed-width integer types. Most handle types are pointers to their
 * own never-defined structs, so an HKEY cannot be passed where an HICON is wanted. HANDLE, HGDIOBJ
 * and HINTERNET are plain void*, which every object pointer converts to. Two structs copy the
 * Windows layouts, macros supply flags and limits, and prototypes follow for releasing handles,
 * memory, text conversion and file access.
 */
#pragma once
// The few Win32 types, constants and calls that the parsers under fuzzing and
// the headers they include name, declared for a native Linux build. Only
// what the fuzz targets reach is implemented (win_shim.cpp); the rest is
// declared so that inline code which is never called still compiles.

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = unsigned char;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using SIZE_T = size_t;
using HANDLE = void*;
using HKEY = struct HKEY__*;
using HMODULE = struct HINSTANCE__*;
using HINSTANCE = HMODULE;
using HICON = struct HICON__*;
using HMENU = struct HMENU__*;
using HGDIOBJ = void*;
using HFONT = struct HFONT__*;
using HBRUSH = struct HBRUSH__*;
using HBITMAP = struct HBITMAP__*;
using HRGN = struct HRGN__*;
using HINTERNET = void*;
using HIMAGELIST = struct _IMAGELIST*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
// LowPart and HighPart overlay the low and high 32 bits of QuadPart on a little-endian target, so
// QuadPart 0x100000002 reads as HighPart 1, LowPart 2; the nameless inner struct depends on the
// compiler accepting anonymous structs.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    int64_t QuadPart;
};

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
// All bits are set, the same pointer as HANDLE(-1), so it never equals nullptr and a null check
// does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(~uintptr_t{0}))
// Complemented at DWORD width, so the value is exactly 0xFFFFFFFF and compares equal to a DWORD
// result.
#define INVALID_FILE_ATTRIBUTES (~DWORD{0})
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_ACTION_ADDED 1u
#define FILE_ACTION_REMOVED 2u
#define FILE_ACTION_MODIFIED 3u
#define FILE_ACTION_RENAMED_OLD_NAME 4u
#define FILE_ACTION_RENAMED_NEW_NAME 5u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
// The two access bits OR together for read and write access: 0x80000000 | 0x40000000 = 0xC0000000.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_RELEASE 0x8000u
#define PAGE_READWRITE 0x4u
#define HEAP_ZERO_MEMORY 0x8u
#define CP_UTF8 65001u

BOOL CloseHandle(HANDLE);
BOOL FindClose(HANDLE);
LONG RegCloseKey(HKEY);
BOOL InternetCloseHandle(HINTERNET);
BOOL DeleteObject(HGDIOBJ);
BOOL DestroyIcon(HICON);
BOOL DestroyMenu(HMENU);
BOOL ImageList_Destroy(HIMAGELIST);
BOOL FreeLibrary(HMODULE);

void* VirtualAlloc(void* address, SIZE_T size, DWORD type, DWORD protect);
BOOL VirtualFree(void* address, SIZE_T size, DWORD type);
HANDLE HeapCreate(DWORD options, SIZE_T initial, SIZE_T maximum);
void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* memory);
BOOL HeapDestroy(HANDLE heap);

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* out, int chars);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int chars, char* out, int bytes,
                        const char* defaultChar, BOOL* usedDefault);

DWORD GetFileAttributesW(const wchar_t* path);
BOOL CreateDirectoryW(const wchar_t* path, void* security);
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
DWORD GetFileSize(HANDLE file, DWORD* high);
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written, void* overlapped);
DWORD ExpandEnvironmentStringsW(const wchar_t* text, wchar_t* out, DWORD size);
DWORD GetLongPathNameW(const wchar_t* path, wchar_t* out, DWORD size);
