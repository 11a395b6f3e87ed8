/*
 * Splits a URL in one forward scan. The text before "://" only chooses TLS and port 443, then come
 * host characters, an optional port and a path that must start with "/". Each stage moves pos on,
 * and a failure returns -1 with the earlier parts kept.
 */
#include "online/split_url.h"

namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHttpsScheme(const std::string& url, size_t schemeEnd) {
    static const char kHttps[] = "https";
    // "https" matches without regard to case and only at its exact length, so "http" and "httpsx"
    // stay plain.
    if (schemeEnd != sizeof kHttps - 1) return false;
    for (size_t i = 0; i < schemeEnd; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kHttps[i]) return false;
    }
    return true;
}

constexpr int kHttpsPort = 443;

}  // namespace

int SplitUrl(const std::string& url, UrlParts& parts) {
    parts = UrlParts{};
    size_t pos = url.find("://");
    if (pos != std::string::npos && IsHttpsScheme(url, pos)) {
        parts.secure = true;
        parts.port = kHttpsPort;
    }
    // Without "://" the host is read from the first byte, so "example.com/x" still splits.
    pos = pos == std::string::npos ? 0 : pos + 3;

    size_t hostEnd = pos;
    while (hostEnd < url.size() && IsHostChar(url[hostEnd])) ++hostEnd;
    if (hostEnd - pos > kMaxUrlPart) return -1;
    parts.host = url.substr(pos, hostEnd - pos);
    pos = hostEnd;

    if (pos < url.size() && url[pos] == ':') {
        ++pos;
        size_t digitsEnd = pos;
        while (digitsEnd < url.size() && digitsEnd - pos < 6 && IsDigit(url[digitsEnd])) ++digitsEnd;
        if (digitsEnd == pos) return -1;
        long port = std::stol(url.substr(pos, digitsEnd - pos));
        if (port > 65535) return -1;
        parts.port = static_cast<int>(port);
        pos = digitsEnd;
    }

    if (pos >= url.size() || url[pos] != '/') return -1;
    if (url.size() - pos > kMaxUrlPart) return -1;
    parts.path = url.substr(pos);
    return 0;
}
