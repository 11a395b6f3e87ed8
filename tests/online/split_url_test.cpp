#include "online/split_url.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    std::string url;
    int result;
    std::string host;
    int port;
    std::string path;
};

TEST(SplitUrl, Cases) {
    const std::string longName(256, 'h');
    const std::string longPath = "/" + std::string(255, 'p');
    const SplitCase cases[] = {
        {"http://www.example.cn/path?x=1", 0, "www.example.cn", 80, "/path?x=1"},
        {"http://127.0.0.1:8080/software/relate?v=1", 0, "127.0.0.1", 8080, "/software/relate?v=1"},
        {"host-a.b/", 0, "host-a.b", 80, "/"},
        {"http://h:0/", 0, "h", 0, "/"},
        {"http://h:65535/x", 0, "h", 65535, "/x"},
        {"http://h:000080/x", 0, "h", 80, "/x"},
        // The colon with no digits, a port above 65535, seven digits.
        {"http://h:/x", -1, "h", 80, ""},
        {"http://h:65536/x", -1, "h", 80, ""},
        {"http://h:0000811/x", -1, "h", 81, ""},
        // Ends after the host: no "/".
        {"http://www.example.cn", -1, "www.example.cn", 80, ""},
        {"http://h:8080", -1, "h", 8080, ""},
        // A character that is not part of a host name ends the host.
        {"http://user@h/x", -1, "user", 80, ""},
        {"", -1, "", 80, ""},
        // Exactly 255 bytes pass; one more fails and leaves the part empty.
        {"http://" + std::string(255, 'h') + "/", 0, std::string(255, 'h'), 80, "/"},
        {"http://" + longName + "/x", -1, "", 80, ""},
        {"http://h" + std::string(254, 'p').insert(0, "/"), 0, "h", 80, "/" + std::string(254, 'p')},
        {"http://h" + longPath, -1, "h", 80, ""},
    };
    for (const auto& c : cases) {
        UrlParts parts;
        parts.host = "stale";
        parts.path = "stale";
        EXPECT_EQ(c.result, SplitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(c.host, parts.host) << c.url;
        EXPECT_EQ(c.port, parts.port) << c.url;
        EXPECT_EQ(c.path, parts.path) << c.url;
    }
}

// Only "https" asks for TLS; its default port is 443, a given port still wins.
TEST(SplitUrl, HttpsSchemeAsksForTlsOnPort443) {
    const struct {
        const char* url;
        bool secure;
        int port;
    } cases[] = {
        {"https://www.example.cn/software/relate?v=1", true, 443},
        {"HTTPS://h/x", true, 443},
        {"https://127.0.0.1:8443/x", true, 8443},
        {"http://h/x", false, 80},
        {"xhttps://h/x", false, 80},
    };
    for (const auto& c : cases) {
        UrlParts parts;
        EXPECT_EQ(0, SplitUrl(c.url, parts)) << c.url;
        EXPECT_EQ(c.secure, parts.secure) << c.url;
        EXPECT_EQ(c.port, parts.port) << c.url;
    }
}

}  // namespace
