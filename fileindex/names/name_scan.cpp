/*
 * Finds the first occurrence of a non-empty keyword in a byte range. Where the x86 processor has
 * SSE2, sixteen candidate starts are screened at once by the keyword's first and last byte, and
 * only those that pass are compared in full. The last positions, and every position on other
 * processors, go to std::search.
 */
#include "fileindex/names/name_scan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define QUENDO_SSE2_SCAN 1
#endif

namespace {

const char* FindPlain(const char* from, const char* end, std::string_view key) {
    return std::search(from, end, key.begin(), key.end());
}

#ifdef QUENDO_SSE2_SCAN
// Compares sixteen starting positions at once with the keyword's first and
// last byte; only positions where both agree are compared in full.
__attribute__((target("sse2"))) const char* FindSse2(const char* from, const char* end, std::string_view key) {
    const size_t n = key.size();
    const __m128i first = _mm_set1_epi8(key[0]);
    const __m128i last = _mm_set1_epi8(key[n - 1]);
    const char* at = from;
    // Both 16-byte loads must end by `end`; the second starts n-1 bytes later, so n+15 bytes are
    // needed (n=4: 19 bytes).
    for (; end - at >= static_cast<ptrdiff_t>(n + 15); at += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            // The lowest set bit is the earliest start, so the first match is returned; for keys
            // of one or two bytes the first and last byte checks are the whole comparison.
            if (n <= 2 || std::memcmp(at + bit + 1, key.data() + 1, n - 2) == 0) return at + bit;
            mask &= mask - 1;
        }
    }
    // Fewer than n+15 bytes remain here, so the remaining starts are searched one at a time.
    return FindPlain(at, end, key);
}

bool HasSse2() {
#ifdef __x86_64__
    // SSE2 belongs to every x86-64 processor, so no check is needed.
    return true;
#else
    // The processor is asked once and the answer is kept for later calls.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2") != 0;
    }();
    return has;
#endif
}
#endif

}  // namespace

const char* FindKey(const char* from, const char* end, std::string_view key) {
#ifdef QUENDO_SSE2_SCAN
    if (HasSse2()) return FindSse2(from, end, key);
#endif
    return FindPlain(from, end, key);
}
