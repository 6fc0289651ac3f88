#pragma once

// The host's one HTTP transport: a dedicated I/O thread runs every exchange of every client (the
// shared client and the offline downloads) on one curl multi handle, so that no task thread waits
// for the network and all exchanges share one connection pool. An exchange's answer streams to a
// sink piece by piece; only `perform` collects a body in memory.
//
// Threads: `perform` and `stream` may be awaited from any task; they resume the caller on its own
// executor. A sink's methods run one at a time, on the I/O thread or, for a sink that may wait
// (one writing a file), on the transport's writer thread; see `SinkThread`.

#include "lib/result.hpp"
#include "lib/headers.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::net {

// How one client of the transport talks; the same for each of its exchanges.
struct TransportSettings {
    std::string user_agent;
    // Covers the whole set-up of a new connection: connecting, any proxy tunnel and TLS.
    std::chrono::milliseconds connect_timeout { 3000 };
    // Pooled connections idle for longer are not reused; zero leaves curl's own limit.
    std::chrono::seconds idle_timeout { 90 };
    // TCP keep-alive probes start after this long without traffic; zero sends none.
    std::chrono::seconds keepalive_idle { 30 };
    // The Accept-Encoding offered; empty offers every encoding the transport can decode.
    std::string accept_encoding { "gzip, br" };
    // Redirects the transport follows itself (to http and https only); zero hands each redirect
    // answer back to the caller, with its target.
    int follow_redirects { 0 };
    // The largest piece a body is handed over in; zero for curl's own size.
    std::size_t receive_buffer { 0 };
    // Over https, wait for the TLS handshake to tell whether a connection multiplexes rather
    // than open another one.
    bool wait_for_multiplexing { true };
};

// Where an exchange's sink runs.
enum class SinkThread {
    // On the I/O thread itself: for a sink that never waits (one collecting in memory), since
    // every other exchange waits while it runs.
    Io,
    // On the writer thread, which the sinks of every such exchange share: for a sink that may
    // wait (one writing to a disk). The body is handed over through a small backlog; while the
    // backlog is full the exchange stops reading from the network, so a slow disk slows the
    // socket down and nothing piles up in memory.
    Writer,
};

// One request to one URL.
struct Exchange {
    std::string method { "GET" };
    std::string url;
    Headers headers;
    // Sent when present (even empty); never for GET and HEAD.
    std::optional<std::string> body;
    // "host:port:address,address": where to connect instead of resolving the host; empty
    // for an IP literal or to let the transport resolve it.
    std::string resolve_entry;
    TransportSettings settings;
    // What is left of the settings' connection set-up time once the caller has spent some of it
    // (looking the name up).
    std::chrono::milliseconds connect_timeout { 3000 };
    // The whole exchange; zero for none.
    std::chrono::milliseconds timeout { 30000 };
    // From the start to the final answer's head; zero for none.
    std::chrono::milliseconds answer_wait { 0 };
    // The longest wait for the next piece of the body once the head is in; zero for none. The
    // time the exchange waits for a full backlog to make room does not count.
    std::chrono::milliseconds stall { 0 };
    SinkThread sink_thread { SinkThread::Io };
    // Called on the I/O thread once the final header block of the answer has arrived, before
    // the body, with the status and the IP address of the server that answered.
    std::function<void(int status, const std::string& address)> on_head;
};

// The final answer's head. An answer is final when it is not an interim one (1xx) and not a
// redirect the transport follows itself.
struct AnswerHead {
    int status { 0 };
    // Every header field of the final answer, names in lower case, in order.
    Headers headers;
    // The IP address of the server that answered, empty when unknown.
    std::string remote_address;
    // The body length the answer announced, -1 when none; with a content encoding it counts
    // the encoded bytes.
    int64_t announced_length { -1 };
};

// Receives one exchange's answer as it arrives.
class AnswerSink {
public:
    virtual ~AnswerSink() = default;
    // The final answer's head, once, before any piece of the body (also when the answer had no
    // recognisable end of its head). Answering false ends the exchange.
    virtual bool on_head(const AnswerHead& head) = 0;
    // The next piece of the (decoded) body. Answering false ends the exchange.
    virtual bool on_body(std::string_view piece) = 0;
    // Once the body has ended normally. Answering false ends the exchange as stopped.
    virtual bool on_complete() { return true; }
    // Asked now and then while the exchange runs (at least every tenth of a second); true ends it.
    virtual bool should_stop() { return false; }
};

enum class Ending {
    Complete, // the body ended normally
    Stopped,  // the sink ended it
    TimedOut, // the exchange's time or its wait for the answer ran out
    Stalled,  // no piece of the body within the stall limit
    Short,    // the connection closed cleanly before the body was complete
    Failed,   // no usable answer (connection, TLS, protocol) or the body broke off
};

struct ExchangeEnd {
    Ending ending { Ending::Failed };
    // A short technical text saying why it did not complete; never holds a secret.
    std::string reason;
    // For a complete exchange: the final status, the server's address and, for a redirect the
    // transport did not follow, its absolute target.
    int status { 0 };
    std::string remote_address;
    std::string redirect_url;
};

// What `perform` collects.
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
    CurlMulti();
    // Ends the I/O thread; exchanges still running fail with a "network" error.
    ~CurlMulti();

    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Runs the exchange and feeds its answer to `sink`.
    boost::asio::awaitable<ExchangeEnd> stream(Exchange exchange, std::shared_ptr<AnswerSink> sink);

    // Runs the exchange and collects its answer in memory. A failure of the transport (no answer,
    // or the body cut) is an error with code "network" or "timeout".
    boost::asio::awaitable<Result<ExchangeAnswer>> perform(Exchange exchange);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The process-wide transport, built on first use (concurrent first uses wait for that one build)
// and kept until the run ends.
CurlMulti& shared_curl_multi();

}
