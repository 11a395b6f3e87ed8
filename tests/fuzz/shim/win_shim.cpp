// The Win32 calls the fuzz targets reach, natively: memory from the C heap,
// code page conversions through iconv (units of UTF-16 held in wchar_t, as
// on Windows), and a file system where nothing exists.

#include <windows.h>

#include <iconv.h>
#include <sanitizer/lsan_interface.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// UTF-8 for CP_UTF8; every other code page, CP_ACP included, is converted as CP936.
const char* CodePageName(UINT codePage) { return codePage == CP_UTF8 ? "UTF-8" : "CP936"; }

// Opened once per pair: opening is far dearer than a short conversion.
iconv_t Descriptor(const char* to, const char* from) {
    // Keyed by "to<from"; a new entry starts as a null descriptor, marking the pair as not yet
    // opened.
    static std::map<std::string, iconv_t> opened;
    iconv_t& cd = opened[std::string(to) + "<" + from];
    if (!cd) {
        // Kept for the whole run on purpose.
        __lsan_disable();
        cd = iconv_open(to, from);
        __lsan_enable();
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) abort();
    // Resets the shift state a failed earlier conversion may have left midway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

// Converts with iconv, putting `substitute` for every sequence the target
// cannot take and skipping `step` bytes of input past it.
std::string Convert(const char* to, const char* from, std::string in, const std::string& substitute, size_t step) {
    iconv_t cd = Descriptor(to, from);
    std::string out;
    // in is taken by value because iconv advances a non-const pointer through it.
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        // E2BIG only means the 4,096-byte buffer filled, and the loop goes round with a fresh one;
        // any other failure puts the substitute in and skips step bytes, no more than remain.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            out += substitute;
            size_t skip = inLeft < step ? inLeft : step;
            inPtr += skip;
            inLeft -= skip;
        }
    }
    return out;
}

}  // namespace

BOOL CloseHandle(HANDLE) { return TRUE; }

// calloc so the memory starts zeroed; free ignores size and flags.
void* VirtualAlloc(void*, SIZE_T size, DWORD, DWORD) { return calloc(1, size); }
BOOL VirtualFree(void* address, SIZE_T, DWORD) {
    free(address);
    return TRUE;
}
// All heaps share one non-null dummy handle; allocation uses the C heap whatever the handle.
HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
    static char heap;
    return &heap;
}
void* HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
    return (flags & HEAP_ZERO_MEMORY) ? calloc(1, bytes) : malloc(bytes);
}
BOOL HeapFree(HANDLE, DWORD, void* memory) {
    free(memory);
    return TRUE;
}
BOOL HeapDestroy(HANDLE) { return TRUE; }

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int bytes, wchar_t* out, int chars) {
    // A negative length converts through the terminating null and counts it: "ab" gives 3 units.
    size_t size = bytes < 0 ? strlen(text) + 1 : static_cast<size_t>(bytes);
    std::string units = Convert("UTF-16LE", CodePageName(codePage), std::string(text, size), "\xFD\xFF", 1);
    int count = static_cast<int>(units.size() / 2);
    // chars of 0 asks only for the size; a too-small buffer gets 0 and nothing written.
    if (chars == 0) return count;
    if (count > chars) return 0;
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<wchar_t>(static_cast<uint8_t>(units[2 * i]) | static_cast<uint8_t>(units[2 * i + 1]) << 8);
    return count;
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* text, int chars, char* out, int bytes, const char*,
                        BOOL*) {
    size_t count = chars < 0 ? wcslen(text) + 1 : static_cast<size_t>(chars);
    std::string units;
    for (size_t i = 0; i < count; ++i) {
        // Only the low 16 bits of each wchar_t are taken, as two little-endian bytes.
        units += static_cast<char>(text[i] & 0xFF);
        units += static_cast<char>((text[i] >> 8) & 0xFF);
    }
    // A unit the code page cannot take becomes "?", skipping its two bytes.
    std::string narrow = Convert(CodePageName(codePage), "UTF-16LE", units, "?", 2);
    int size = static_cast<int>(narrow.size());
    if (bytes == 0) return size;
    if (size > bytes) return 0;
    memcpy(out, narrow.data(), narrow.size());
    return size;
}

// Nothing exists: lookups find nothing, creation, reads and writes fail, and path expansion
// returns 0.
DWORD GetFileAttributesW(const wchar_t*) { return INVALID_FILE_ATTRIBUTES; }
BOOL CreateDirectoryW(const wchar_t*, void*) { return FALSE; }
HANDLE CreateFileW(const wchar_t*, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) { return INVALID_HANDLE_VALUE; }
BOOL GetFileSizeEx(HANDLE, LARGE_INTEGER*) { return FALSE; }
DWORD GetFileSize(HANDLE, DWORD*) { return 0; }
BOOL ReadFile(HANDLE, void*, DWORD, DWORD*, void*) { return FALSE; }
BOOL WriteFile(HANDLE, const void*, DWORD, DWORD*, void*) { return FALSE; }
DWORD ExpandEnvironmentStringsW(const wchar_t*, wchar_t*, DWORD) { return 0; }
DWORD GetLongPathNameW(const wchar_t*, wchar_t*, DWORD) { return 0; }
