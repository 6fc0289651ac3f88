#pragma once

// The offline downloads' HTTP road: a GET whose answer streams into a sink, run on the host's one
// transport (net/curl_multi.hpp), so that a long download never holds a task thread: a command
// hands its transfer over and waits for the outcome without blocking. It talks as a different
// client from the service's: no preferred server address, no client header, and redirects are
// followed for it.

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::offline {

struct WebUrl {
    std::string scheme; // lower-cased
    std::string url;    // normalised
};

// Parses an absolute URL; nullopt when it does not parse.
std::optional<WebUrl> parse_url(std::string_view text);

struct TransferLimits {
    // From sending the request to the final response's headers.
    std::chrono::milliseconds answer_wait { 30000 };
    // For each wait for the next piece of the body; zero for none.
    std::chrono::milliseconds stall { 30000 };
    // For the whole exchange; zero for none.
    std::chrono::milliseconds overall { 0 };
};

// One transfer's receiver. Its methods run on the transport's writer thread, one at a time, so
// they may wait for the disk: meanwhile the transfer stops reading once a small backlog is full.
class TransferSink {
public:
    virtual ~TransferSink() = default;

    // The final response: its status, the body length it announced (-1 when none) and whether
    // the body is being content-decoded (the announced length then counts encoded bytes).
    // Answering false ends the transfer.
    virtual bool on_response(long status, int64_t announced_length, bool decoded) = 0;
    // The next piece of the (decoded) body. Answering false ends the transfer.
    virtual bool on_body(std::string_view piece) = 0;
    // Asked while the transfer waits for the network; true ends it.
    virtual bool should_stop() = 0;
};

enum class TransferEnd {
    Complete, // the body ended normally; the sink has seen the response
    Stopped,  // the sink ended it
    Failed,   // no usable answer (connection, TLS, protocol, a time-out) or the body broke off
    Stalled,  // no piece of the body within the stall limit
    Short,    // the connection closed cleanly before the body was complete
};

// Sends a GET for `url` and feeds the answer to `sink`; resumes on the caller's executor.
boost::asio::awaitable<TransferEnd> fetch(std::string url, TransferLimits limits, std::shared_ptr<TransferSink> sink);

}
