#include "online/http_session.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>
#include <cstring>

#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"
#include "online/request_timeouts.h"
#include "online/split_url.h"

namespace {

constexpr wchar_t kUserAgent[] =
    L"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)";
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
constexpr DWORD_PTR kRequestContext = 2;
constexpr DWORD kReadChunk = 1024;

// Members close in reverse order: request, connection, then internet.
struct Request {
    win::unique_hinternet internet;
    win::unique_hinternet connection;
    win::unique_hinternet request;
};

void OpenRequest(const std::wstring& url, const wchar_t* verb, Request& r) {
    UrlParts parts;
    // A failed split goes on with what it read; WinINet then refuses it.
    (void)SplitUrl(WideToGbk(url), parts);
    std::wstring host = GbkToWide(parts.host);
    std::wstring path = GbkToWide(parts.path);

    r.internet.reset(::InternetOpenW(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!r.internet) return;
    r.connection.reset(::InternetConnectW(r.internet.get(), host.c_str(), static_cast<INTERNET_PORT>(parts.port),
                                          nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!r.connection) return;
    const wchar_t* accept[] = {L"*/*", nullptr};
    // No INTERNET_FLAG_IGNORE_CERT_*: a server that cannot prove its name
    // gets no request, and rule files are believed only from the real one.
    DWORD flags = kRequestFlags | (parts.secure ? INTERNET_FLAG_SECURE : 0);
    r.request.reset(::HttpOpenRequestW(r.connection.get(), verb, path.c_str(), nullptr, nullptr, accept, flags,
                                       kRequestContext));
}

// A peer that does not answer with an HTTP/1.x status line and headers gets
// a made-up "200 OK" from WinINet (it takes the bytes for a headerless
// old-style answer): that is a broken server, not a success.
bool SpeaksHttp(HINTERNET request) {
    DWORD length = 0;
    ::HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr);
    if (length == 0) return false;
    std::string raw(length + 1, '\0');
    if (!::HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr)) return false;
    raw.resize(length);
    size_t statusEnd = raw.find("\r\n");
    return raw.compare(0, 7, "HTTP/1.") == 0 && statusEnd != std::string::npos && statusEnd + 2 < raw.size() &&
           raw.compare(statusEnd + 2, 2, "\r\n") != 0;
}

int SendRequest(HINTERNET request, const std::string& contentType, const std::string& body, std::string& out) {
    if (!request) return -1;
    std::string header = "Content-Type:" + contentType;
    if (!::HttpAddRequestHeadersA(request, header.c_str(), static_cast<DWORD>(header.size()), HTTP_ADDREQ_FLAG_ADD))
        return -1;
    void* optional = body.empty() ? nullptr : const_cast<char*>(body.data());
    if (!::HttpSendRequestW(request, nullptr, 0, optional, static_cast<DWORD>(body.size()))) return -1;

    if (!SpeaksHttp(request)) return -1;

    char status[100] = {};
    DWORD statusLength = sizeof status - 1;
    if (!::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, status, &statusLength, nullptr)) return -1;
    status[sizeof status - 1] = '\0';
    if (std::atoi(status) != 200) return -1;

    char chunk[kReadChunk];
    for (;;) {
        DWORD read = 0;
        // A read that fails leaves the body incomplete: a rule file cut short
        // must not be stored as if it were whole.
        if (!::InternetReadFile(request, chunk, kReadChunk, &read)) {
            out.clear();
            return -1;
        }
        if (read == 0) break;
        if (out.size() + read > kMaxHttpBody) {
            out.clear();
            return -1;
        }
        out.append(chunk, read);
    }
    return 0;
}

// WinINet ends a read quietly when the connection closes early: a body
// shorter than the announced length is cut, not whole.
bool BodyIsWhole(HINTERNET request, const std::string& body) {
    DWORD announced = 0;
    DWORD size = sizeof announced;
    if (!::HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &size, nullptr))
        return true;  // no length announced: nothing to hold the body against
    return body.size() == announced;
}

}  // namespace

CPwHttpSession& CPwHttpSession::Instance() {
    // Never destroyed: a pool thread may still be in a request at exit.
    static CPwHttpSession* session = new CPwHttpSession;
    return *session;
}

std::string CPwHttpSession::HttpGet(const std::wstring& url) {
    try {
        Request r;
        OpenRequest(url, L"GET", r);
        std::string result;
        if (SendRequest(r.request.get(), "text/html", std::string(), result) != 0 ||
            !BodyIsWhole(r.request.get(), result))
            result.clear();
        return result;
    } catch (...) {
        return std::string();
    }
}

int CPwHttpSession::HttpPost(const std::wstring& url, const std::wstring& body) {
    try {
        Request r;
        OpenRequest(url, L"POST", r);
        // A silent server must not keep a post waiting without end.
        (void)LimitRequestWaits(r.request.get());
        std::string scratch;
        return SendRequest(r.request.get(), "application/x-www-form-urlencoded", WideToUtf8(body), scratch) == 0 ? 0
                                                                                                                 : -1;
    } catch (...) {
        return -1;
    }
}
