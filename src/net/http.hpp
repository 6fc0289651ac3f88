#pragma once

// The host's HTTP road to the service: one shared client (HTTP/1.1 and HTTP/2, gzip and brotli,
// the proxy settings) whose resolver puts the remembered server address first.

#include "lib/result.hpp"
#include "lib/headers.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace tarvello::net {

struct HttpRequest {
    std::string method { "GET" };
    std::string url;
    Headers headers;
    // Sent for every method but GET and HEAD, also when empty.
    std::string body;
    // The deadline of the whole exchange, redirects included.
    std::chrono::milliseconds timeout { 30000 };
    // The service's own requests (the api proxy, the account requests) set this: the address of
    // the server that answers becomes the remembered, preferred one, once its headers are in.
    bool remember_address { false };
};

struct HttpResponse {
    int status { 0 };
    // Every header field of the final answer, names in lower case, in order.
    Headers headers;
    // Already decoded (gzip, brotli).
    std::string body;
    // The IP address of the server that answered, empty when unknown.
    std::string remote_address;
};

// A failure of the transport itself (no answer at all): the error's code is "network" or
// "timeout", its message a short technical text that never holds a secret.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Awaitable from any task; the exchange itself never occupies a task thread.
    virtual boost::asio::awaitable<Result<HttpResponse>> send(HttpRequest request) = 0;
};

// The one process-wide client, built on first use (concurrent first uses wait for that one
// build). User agent "tarvello-desktop/<version>", 3 s to set up a connection, 90 s idle pool
// time, TCP keep-alive after 30 s, at most 10 redirects, https only for redirects (test builds
// also accept the configured service origin).
HttpTransport& shared_http_client();

}
