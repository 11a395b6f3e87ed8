#include "catalog/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadHex4(const char*& current, const char* end, unsigned& unit) {
    if (end - current < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = HexValue(*current++);
        if (digit < 0) return false;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

void AppendUtf8(unsigned cp, std::string& out) {
    if (cp <= 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A high surrogate takes the next \u escape as its low half whatever that
// escape holds, and a lone low half is written as it stands: texts have
// always been read that way, and the paths and values built from them stay
// the same.
bool AppendEscapedCodePoint(const char*& current, const char* end, std::string& out) {
    unsigned cp = 0;
    if (!ReadHex4(current, end, cp)) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (end - current < 6 || current[0] != '\\' || current[1] != 'u') return false;
        current += 2;
        unsigned low = 0;
        if (!ReadHex4(current, end, low)) return false;
        cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
    }
    AppendUtf8(cp, out);
    return true;
}

// The parts of a number token: digits around a point, an exponent.
struct NumberParts {
    bool negative = false;
    std::string_view integral;
    std::string_view fraction;
    int64_t exponent = 0;  // saturated far beyond any double's range
};

const char* SkipDigits(const char* p, const char* end) {
    while (p != end && IsDigit(*p)) ++p;
    return p;
}

// false when the token is no number: no digit before the exponent, or an
// exponent mark without digits.
bool SplitNumber(const char* p, const char* end, NumberParts& parts) {
    if (p != end && (*p == '-' || *p == '+')) parts.negative = *p++ == '-';
    const char* digits = p;
    p = SkipDigits(p, end);
    parts.integral = std::string_view(digits, static_cast<size_t>(p - digits));
    if (p != end && *p == '.') {
        digits = ++p;
        p = SkipDigits(p, end);
        parts.fraction = std::string_view(digits, static_cast<size_t>(p - digits));
    }
    if (parts.integral.empty() && parts.fraction.empty()) return false;
    if (p == end) return true;
    if (*p != 'e' && *p != 'E') return false;
    ++p;
    const bool negativeExponent = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end) return false;
    for (; p != end; ++p) {
        if (!IsDigit(*p)) return false;
        parts.exponent = std::min<int64_t>(parts.exponent * 10 + (*p - '0'), 1000000000);
    }
    if (negativeExponent) parts.exponent = -parts.exponent;
    return true;
}

// The run time library's conversion is correctly rounded and takes time
// quadratic in the digits it is given: a minute for a million. Rounding never
// looks past 768 significant digits and whether anything nonzero follows,
// so a longer number goes in as its first 800 digits and a 1 standing for a
// nonzero rest, with the same value.
constexpr size_t kKeptDigits = 800;

std::string ShortenedNumber(const NumberParts& parts) {
    std::string digits;
    digits.reserve(parts.integral.size() + parts.fraction.size());
    digits.append(parts.integral).append(parts.fraction);
    int64_t point = static_cast<int64_t>(parts.integral.size());
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    point -= static_cast<int64_t>(first);
    std::string out = parts.negative ? "-0." : "0.";
    out.append(digits, first, kKeptDigits);
    if (digits.size() - first > kKeptDigits && digits.find_first_not_of('0', first + kKeptDigits) != std::string::npos)
        out += '1';
    char exponent[32];
    const int n = std::snprintf(exponent, sizeof exponent, "e%lld", static_cast<long long>(point + parts.exponent));
    out.append(exponent, static_cast<size_t>(n));
    return out;
}

// Reals (and integers beyond 64 bits) print with 16 significant digits; a
// number that overflows to infinity is refused.
bool AppendRealText(const char* begin, const char* end, std::string& out) {
    NumberParts parts;
    if (!SplitNumber(begin, end, parts)) return false;
    const std::string text = parts.integral.size() + parts.fraction.size() > kKeptDigits
                                 ? ShortenedNumber(parts)
                                 : std::string(begin, end);
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str() || *stop != '\0' || std::isinf(value)) return false;
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.16g", value);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return false;
    out.append(buf, static_cast<size_t>(n));
    return true;
}

}  // namespace

// Any byte but a backslash passes unchanged.
bool AppendJsonStringText(const char* current, const char* end, std::string& out) {
    while (current != end) {
        const char* backslash = static_cast<const char*>(std::memchr(current, '\\', end - current));
        out.append(current, backslash ? backslash : end);
        if (!backslash) return true;
        current = backslash + 1;
        if (current == end) return false;
        switch (*current++) {
        case '"': out += '"'; break;
        case '/': out += '/'; break;
        case '\\': out += '\\'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
            if (!AppendEscapedCodePoint(current, end, out)) return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

// Integers that fit 64 bits (signed, or unsigned when positive) print in
// full; "-" alone and "-0" are 0.
bool AppendJsonNumberText(const char* begin, const char* end, std::string& out) {
    if (begin == end) return false;
    const bool negative = *begin == '-';
    const uint64_t limit = negative ? 9223372036854775808ull : 18446744073709551615ull;
    uint64_t value = 0;
    for (const char* p = begin + (negative ? 1 : 0); p != end; ++p) {
        if (!IsDigit(*p)) return AppendRealText(begin, end, out);
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (limit - digit) / 10) return AppendRealText(begin, end, out);
        value = value * 10 + digit;
    }
    char buf[24];
    char* first = buf;
    if (negative && value != 0) *first++ = '-';
    char* last = std::to_chars(first, buf + sizeof buf, value).ptr;
    out.append(buf, static_cast<size_t>(last - buf));
    return true;
}
