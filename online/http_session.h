#pragma once
// The process-wide HTTP client of the maker's web server, on WinINet. Every
// request opens and closes its own handles and blocks its caller; nothing is
// kept between requests, so any thread may call at any time.

#include <string>

class CPwHttpSession {
public:
    static CPwHttpSession& Instance();

    virtual ~CPwHttpSession() = default;
    CPwHttpSession(const CPwHttpSession&) = delete;
    CPwHttpSession& operator=(const CPwHttpSession&) = delete;

    // The answer body when the status was 200; empty text on every failure.
    std::string HttpGet(const std::wstring& url);
    // A form post sent as UTF-8: 0 when the status was 200, else -1.
    [[nodiscard]] int HttpPost(const std::wstring& url, const std::wstring& body);

private:
    CPwHttpSession() = default;
};

// A body larger than this is refused: a broken server must not fill memory.
constexpr size_t kMaxHttpBody = 16 * 1024 * 1024;
