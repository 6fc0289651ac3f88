#pragma once

// One dedicated I/O thread that runs every exchange of a client on curl's multi interface, so
// that no task thread waits for the network and all exchanges share one connection pool.

#include "lib/result.hpp"
#include "lib/headers.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::net {

struct TransportSettings {
    std::string user_agent;
    // Covers the whole set-up of a new connection: connecting, any proxy tunnel and TLS.
    std::chrono::milliseconds connect_timeout { 3000 };
    // Pooled connections idle for longer are not reused.
    std::chrono::seconds idle_timeout { 90 };
    // TCP keep-alive probes start after this long without traffic.
    std::chrono::seconds keepalive_idle { 30 };
};

// One request to one URL, without following redirects.
struct Exchange {
    std::string method;
    std::string url;
    Headers headers;
    // Sent when present (even empty); never for GET and HEAD.
    std::optional<std::string> body;
    // "host:port:address,address": where to connect instead of resolving the host; empty
    // for an IP literal.
    std::string resolve_entry;
    std::chrono::milliseconds connect_timeout { 3000 };
    std::chrono::milliseconds timeout { 30000 };
    // Called on the I/O thread once the final header block of the answer has arrived, before
    // the body, with the status and the IP address of the server that answered.
    std::function<void(int status, const std::string& address)> on_head;
};

struct ExchangeAnswer {
    int status { 0 };
    Headers headers;
    std::string body;
    std::string remote_address;
    // The absolute target of a redirect answer, empty otherwise.
    std::string redirect_url;
};

class CurlMulti {
public:
    explicit CurlMulti(TransportSettings settings);
    // Ends the I/O thread; exchanges still running fail with a "network" error.
    ~CurlMulti();

    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Resumes the caller on its own executor when the exchange is over. A failure of the
    // transport (no answer, or the body cut) is an error with code "network" or "timeout".
    boost::asio::awaitable<Result<ExchangeAnswer>> perform(Exchange exchange);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
