#pragma once
// Splits an absolute URL (in code page 936) into scheme, host, port and path.

#include <string>

struct UrlParts {
    bool secure = false;  // "https://": TLS, and port 443 unless one is given
    std::string host;  // letters, digits, "." and "-"; at most 255 bytes
    int port = 80;
    std::string path;  // from the first "/" on, query included; at most 255 bytes
};

constexpr size_t kMaxUrlPart = 255;

// 0, or -1 with the parts filled as far as they were read. A host or path
// longer than 255 bytes fails and is left empty: a request must not go to a
// shortened name.
[[nodiscard]] int SplitUrl(const std::string& url, UrlParts& parts);
