#include "tests/online/local_http_server.h"

#include <ws2tcpip.h>

#include <cstdlib>

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

bool ReadRequest(SOCKET client, HttpRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        int got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        data.append(buffer, static_cast<size_t>(got));
    }
    size_t lineEnd = data.find("\r\n");
    std::string line = data.substr(0, lineEnd);
    size_t s1 = line.find(' ');
    size_t s2 = line.find(' ', s1 + 1);
    request.method = line.substr(0, s1);
    request.target = line.substr(s1 + 1, s2 - s1 - 1);
    request.headers = data.substr(lineEnd + 2, headerEnd - lineEnd - 2);
    request.body = data.substr(headerEnd + 4);
    size_t length = static_cast<size_t>(std::atoi(request.Header("Content-Length").c_str()));
    while (request.body.size() < length) {
        int got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        request.body.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

void SendAll(SOCKET client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = ::send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

std::string HttpRequest::Header(const std::string& name) const {
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find("\r\n", pos);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos && _stricmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
            size_t v = line.find_first_not_of(' ', colon + 1);
            return v == std::string::npos ? std::string() : line.substr(v);
        }
        pos = end + 2;
    }
    return std::string();
}

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    WSADATA data;
    ::WSAStartup(0x0202, &data);
    listener_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_.get(), 16);
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    listener_.reset();
    ::WSACleanup();
}

std::wstring LocalHttpServer::base() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

std::vector<HttpRequest> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

void LocalHttpServer::Serve() {
    while (!stop_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_.get(), &readable);
        timeval wait{0, 20000};
        if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        win::unique_socket client(::accept(listener_.get(), nullptr, nullptr));
        if (client) Answer(client.get());
    }
}

void LocalHttpServer::Answer(SOCKET client) {
    HttpRequest request;
    if (!ReadRequest(client, request)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
    }
    HttpAnswer answer = handler_(request);
    if (!answer.raw.empty()) {
        SendAll(client, answer.raw);
    } else {
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                           "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                           "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        SendAll(client, head + answer.body);
    }
    ::shutdown(client, SD_SEND);
}

LocalHttpServer::Handler RouteTable(std::vector<FixedRoute> routes) {
    return [routes = std::move(routes)](const HttpRequest& request) {
        for (const auto& route : routes) {
            if (route.target == request.target) return route.answer;
        }
        return HttpAnswer{404, "not here", ""};
    };
}
