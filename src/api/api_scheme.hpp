#pragma once

// The "api" scheme: the page's only road to the service's HTTP API. Each request is forwarded
// by the host through the shared HTTP client to the service origin held by `AuthState`, with a
// fixed set of request and answer headers; the page never picks the target origin.

#include "net/http.hpp"
#include "shell/shell.hpp"

#include <boost/asio/awaitable.hpp>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvello::api {

inline constexpr std::array<std::string_view, 4> kForwardedRequestHeaders { "authorization", "content-type", "accept", "x-tarvello-client" };
inline constexpr std::array<std::string_view, 5> kReturnedHeaders { "content-type", "cache-control", "retry-after", "etag", "x-request-id" };
inline constexpr std::chrono::seconds kProxyTimeout { 30 };
inline constexpr std::string_view kPageOrigin = "app://localhost";

// The scheme handler: hands the request to a task on the shared runtime and returns at once.
// The responder is called exactly once, from a task thread.
void api_scheme_handler(shell::AppHandle& app, shell::SchemeRequest request, shell::SchemeResponder responder);

// One request from the page to its answer. Never fails: a refused path is a 404, a failure of
// the transport the 502 of `network_error_response`.
boost::asio::awaitable<shell::SchemeResponse> proxy_api_request(net::HttpTransport& transport, std::string service_origin,
    shell::SchemeRequest request);

// A path (without its query) the proxy may forward: under "/api/" (case-sensitive), with no "."
// or ".." segment, also none that the service would decode from "%2e", and no backslash, plain
// or encoded, which some servers treat as a separator.
bool is_safe_api_path(std::string_view path);

// The service URL for a checked path and optional query: parsed as the HTTP client will parse
// it, and only when it has the service's origin and a safe path under "/api/".
std::optional<std::string> build_service_url(std::string_view service_origin, std::string_view path,
    std::optional<std::string_view> query);

struct SplitUri {
    std::string_view path;
    std::optional<std::string_view> query;
};

// The path and query of "<scheme>://<host><path>[?query][#fragment]"; the scheme and host are
// not looked at.
SplitUri split_request_uri(std::string_view uri);

// For each name in list order, the first value the headers hold for it.
shell::Headers collect_forward_headers(const shell::Headers& headers, std::span<const std::string_view> names);

// The value of "access-control-allow-origin" for a request: "*" without an "origin" header, the
// page's own origin otherwise (any other origin is not granted reading the answer).
std::string cors_origin(const shell::Headers& request_headers);

void apply_cors_headers(shell::SchemeResponse& response, std::string_view origin);

shell::SchemeResponse preflight_response(std::string_view origin, const shell::Headers& request_headers);

// 502, "x-tarvello-transport-error": "1" and the service-shaped JSON error body.
shell::SchemeResponse network_error_response(std::string_view origin);

}
