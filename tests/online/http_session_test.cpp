/*
 * Tests the CPwHttpSession singleton against a local server that records each request. HttpGet
 * returns the body byte for byte only for status 200 and empty text otherwise. HttpPost returns 0
 * or -1 and sends the wide form as UTF-8. Closed ports, URLs that do not split, malformed or
 * cut-short answers and oversized bodies all give empty text or -1. A bare listener that keeps the
 * first bytes it receives shows that an https address opens TLS.
 */
#include <winsock2.h>

#include "online/http_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "catalog/sysinfo/text.h"
#include "tests/online/local_http_server.h"

namespace {

// Every request must carry exactly this User-Agent.
const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)";

// The binary route holds a zero byte, 0xFF and CR LF, so the body must not be treated as text. An
// empty 200 body and a failure both give "".
TEST(HttpSession, GetReturnsBodyOnlyFor200) {
    std::string binary("\x00\x01{\xFF}\r\n", 7);
    LocalHttpServer server(RouteTable({
        {"/software/relate?v=1", {200, "{\"a\":1}", ""}},
        {"/bin", {200, binary, ""}},
        {"/empty", {200, "", ""}},
        {"/broken", {500, "oops", ""}},
    }));
    CPwHttpSession& http = CPwHttpSession::Instance();
    EXPECT_EQ("{\"a\":1}", http.HttpGet(server.base() + L"/software/relate?v=1"));
    EXPECT_EQ(binary, http.HttpGet(server.base() + L"/bin"));
    EXPECT_EQ("", http.HttpGet(server.base() + L"/empty"));
    EXPECT_EQ("", http.HttpGet(server.base() + L"/missing"));
    EXPECT_EQ("", http.HttpGet(server.base() + L"/broken"));

    auto requests = server.requests();
    // Five calls and five recorded requests mean the 404-path and 500 answers were not retried.
    ASSERT_EQ(5u, requests.size());
    const HttpRequest& first = requests[0];
    EXPECT_EQ("GET", first.method);
    EXPECT_EQ("/software/relate?v=1", first.target);
    EXPECT_EQ(kUserAgent, first.Header("User-Agent"));
    // GET sends Content-Type text/html and no body.
    EXPECT_EQ("text/html", first.Header("Content-Type"));
    EXPECT_EQ("*/*", first.Header("Accept"));
    EXPECT_EQ("", first.body);
}

TEST(HttpSession, LargeBodyArrivesWhole) {
    // Multiplying by 131 spreads values over the whole body, so a dropped or reordered chunk
    // changes the comparison; 17 extra bytes make the length uneven.
    std::string big(300 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131);
    LocalHttpServer server(RouteTable({{"/big", {200, big, ""}}}));
    EXPECT_EQ(big, CPwHttpSession::Instance().HttpGet(server.base() + L"/big"));
}

TEST(HttpSession, PostSendsUtf8FormAndReadsStatus) {
    LocalHttpServer server(RouteTable({{"/api/report", {200, "thanks", ""}}}));
    CPwHttpSession& http = CPwHttpSession::Instance();
    // The non-ASCII text must arrive as raw UTF-8 bytes, not percent-encoded, as the body check
    // below requires.
    std::wstring form = L"content=搜索很快&contact=a@b.cn";
    EXPECT_EQ(0, http.HttpPost(server.base() + L"/api/report", form));
    // A route the server lacks gives -1, yet both requests still reached it, as the count of 2
    // shows.
    EXPECT_EQ(-1, http.HttpPost(server.base() + L"/api/missing", form));

    auto requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].Header("Content-Type"));
    EXPECT_EQ(kUserAgent, requests[0].Header("User-Agent"));
    EXPECT_EQ(WideToUtf8(form), requests[0].body);
}

TEST(HttpSession, FailuresGiveEmptyTextAndMinusOne) {
    // A port nobody listens on: take one from a server that is gone again.
    std::wstring closed;
    {
        // Destroying the server at the end of this block frees its port, which is then taken to
        // have no listener.
        LocalHttpServer gone(RouteTable({}));
        closed = gone.base();
    }
    CPwHttpSession& http = CPwHttpSession::Instance();
    EXPECT_EQ("", http.HttpGet(closed + L"/software/relate?v=1"));
    EXPECT_EQ(-1, http.HttpPost(closed + L"/api/report", L"content=x"));

    // URLs that do not split: the request fails at WinINet, nothing else.
    const std::wstring broken[] = {L"", L"http://127.0.0.1", L"http://127.0.0.1:/x", L"http://127.0.0.1:99999/x",
                                   L"http://" + std::wstring(300, L'h') + L"/x",
                                   L"http://127.0.0.1/" + std::wstring(300, L'p')};
    for (const auto& url : broken) {
        EXPECT_EQ("", http.HttpGet(url));
        EXPECT_EQ(-1, http.HttpPost(url, L"content=x"));
    }
}

TEST(HttpSession, GarbageAnswersAreFailures) {
    // Status and body are left empty and the third field holds the whole reply. These are a reply
    // that is not HTTP, a non-numeric status, a 404 with a body, a four-digit status and an empty
    // header block.
    const HttpAnswer garbage[] = {
        {0, "", "\x01\x02\x03 not http at all\r\n\r\n"},
        {0, "", "HTTP/1.1 abc Whatever\r\nContent-Length: 3\r\n\r\nabc"},
        {0, "", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n{}"},
        {0, "", "HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\n{}"},
        {0, "", "\r\n\r\n"},
    };
    for (const auto& answer : garbage) {
        // Each answer gets a fresh server; the lambda holds answer by reference, which lives
        // through the iteration.
        LocalHttpServer server([&](const HttpRequest&) { return answer; });
        EXPECT_EQ("", CPwHttpSession::Instance().HttpGet(server.base() + L"/software/relate?v=1")) << answer.raw;
        EXPECT_EQ(-1, CPwHttpSession::Instance().HttpPost(server.base() + L"/api/report", L"c=1")) << answer.raw;
    }
}

// The connection ends before the announced length: the body is not whole.
TEST(HttpSession, BodyCutShortIsAFailure) {
    // The reply promises 100 bytes, sends 7 and closes, so a partial body must not come back as a
    // prefix.
    LocalHttpServer server([](const HttpRequest&) {
        return HttpAnswer{0, "", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"cut\":"};
    });
    EXPECT_EQ("", CPwHttpSession::Instance().HttpGet(server.base() + L"/software/relate?v=1"));
}

TEST(HttpSession, OversizedBodyIsRefused) {
    // One byte over kMaxHttpBody is refused whole, not cut to the limit.
    std::string huge(kMaxHttpBody + 1, 'z');
    LocalHttpServer server(RouteTable({{"/huge", {200, huge, ""}}}));
    EXPECT_EQ("", CPwHttpSession::Instance().HttpGet(server.base() + L"/huge"));
}

// Accepts connections on 127.0.0.1 until it is stopped, keeps the first
// bytes that the first client sends and closes every connection without an
// answer (WinINet tries again with older protocol versions).
class FirstBytesListener {
public:
    FirstBytesListener() {
        WSADATA data;
        ::WSAStartup(0x0202, &data);
        listener_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        // Port 0 from the zeroed address lets the system pick a free port, which getsockname then
        // reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        int length = sizeof address;
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_.get(), 4);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FirstBytesListener() {
        // Stopping and joining the thread first keeps it from using sockets after WSACleanup.
        first();
        ::WSACleanup();
    }
    std::wstring base(const wchar_t* scheme) const { return scheme + (L"127.0.0.1:" + std::to_wstring(port_)); }
    // Stops the listener; what the first client sent first.
    std::string first() {
        // Serve checks stop_ between selects of 20 ms each, so the join waits that long, plus up
        // to 5 s if a recv is under way.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return first_;
    }

private:
    void Serve() {
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_.get(), &readable);
            timeval wait{0, 20000};
            // Winsock ignores select's first argument; a timeout or an error only goes back to
            // check stop_.
            if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
            win::unique_socket client(::accept(listener_.get(), nullptr, nullptr));
            if (!client) continue;
            // The receive timeout keeps a client that sends nothing from blocking shutdown for
            // more than 5 s.
            DWORD timeout = 5000;
            ::setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                         sizeof timeout);
            char buffer[16];
            int got = ::recv(client.get(), buffer, sizeof buffer, 0);
            // Only the first client's bytes are kept; later connections are read and dropped.
            // first_ is read in first() only after the join, so the two threads never touch it at
            // once.
            if (got > 0 && first_.empty()) first_.assign(buffer, static_cast<size_t>(got));
        }
    }

    win::unique_socket listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::string first_;
};

// An "https://" address opens TLS: the server's first bytes are a handshake
// record (type 22, version 3.x), never a request line in plain text, and an
// answer that is no TLS at all gives no body.
TEST(HttpSession, HttpsAddressSpeaksTls) {
    // Each verb gets its own listener, so the bytes seen belong to that verb's request.
    for (const char* verb : {"GET", "POST"}) {
        FirstBytesListener server;
        const std::wstring url = server.base(L"https://") + L"/software/relate?v=1";
        if (verb[0] == 'G')
            EXPECT_EQ("", CPwHttpSession::Instance().HttpGet(url));
        else
            EXPECT_EQ(-1, CPwHttpSession::Instance().HttpPost(url, L"content=x"));
        // first() stops the listener before its bytes are checked, so nothing more can be added to
        // them.
        std::string first = server.first();
        ASSERT_GE(first.size(), 2u) << verb;
        EXPECT_EQ(0x16, static_cast<unsigned char>(first[0])) << verb << ": " << first;
        EXPECT_EQ(0x03, static_cast<unsigned char>(first[1])) << verb << ": " << first;
    }
}

}  // namespace

