#pragma once

// The host's HTTP road to the service: one shared client (HTTP/1.1 and HTTP/2, gzip and brotli,
// the proxy settings) whose resolver puts the remembered server address first.

#include "lib/result.hpp"
#include "shell/shell.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace tarvello::net {

struct HttpRequest {
    std::string method { "GET" };
    std::string url;
    shell::Headers headers;
    std::string body;
    std::chrono::milliseconds timeout { 30000 };
};

struct HttpResponse {
    int status { 0 };
    shell::Headers headers;
    std::string body;
    // The IP address of the server that answered, empty when unknown.
    std::string remote_address;
};

// A failure of the transport itself (no answer at all): the error's code is "network" or
// "timeout", its message a short technical text that never holds a secret.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual boost::asio::awaitable<Result<HttpResponse>> send(HttpRequest request) = 0;
};

}
