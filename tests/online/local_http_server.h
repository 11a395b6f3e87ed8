#pragma once
// A small HTTP server on 127.0.0.1 for tests, run on its own thread: every
// connection carries one request, answered by the test's handler, and every
// request is recorded.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "infra/win/socket_handle.h"

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string headers;  // the raw header lines
    std::string body;
    std::string Header(const std::string& name) const;  // first value, "" when absent
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    // When not empty, sent as it is instead of a status line and headers.
    std::string raw;
};

class LocalHttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::wstring base() const;
    std::vector<HttpRequest> requests() const;

private:
    void Serve();
    void Answer(SOCKET client);

    Handler handler_;
    win::unique_socket listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<HttpRequest> requests_;
    std::thread thread_;
};

// Answers each target from a table (exact path and query); anything else 404.
struct FixedRoute {
    std::string target;
    HttpAnswer answer;
};
LocalHttpServer::Handler RouteTable(std::vector<FixedRoute> routes);
