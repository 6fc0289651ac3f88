/*
 * Answers the page's "api" requests by passing them to the service and copying back a limited
 * answer. The handler starts a task, which runs proxy_api_request and gives its result to the
 * responder. On the way, the request address is split, its path checked, and the service URL built
 * and checked again after parsing, before anything is sent. Preflights and refused paths are
 * answered locally without touching the network. Every answer built here gets the cross-origin
 * headers, errors included, so that the page can read them.
 */
#include "api/api_scheme.hpp"

#include "auth/auth_state.hpp"
#include "config/build_settings.hpp"
#include "net/url.hpp"
#include "shell/runtime.hpp"
#include "lib/uri.hpp"

#include <algorithm>

namespace tarvello::api {

namespace {

// The closing slash is part of the prefix, so "/api" and "/apiary" are both refused.
constexpr std::string_view kApiPrefix = "/api/";
constexpr std::string_view kDefaultAllowedHeaders = "authorization, content-type, x-tarvello-client";
constexpr std::string_view kNetworkErrorBody = R"({"error":{"code":"network_error","message":"Connection lost. Check your network and try again."}})";

// Compares whole segments between slashes, so "/api/a/../b" is caught while "/api/a..b" and
// "/api/..." are not. The last segment is tested before the loop ends, which also catches
// "/api/..".
bool has_dot_segment(std::string_view path)
{
    size_t start = 0;
    for (;;) {
        auto end = path.find('/', start);
        auto segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment == "." || segment == "..")
            return true;
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
}

bool is_dev_server_origin(std::string_view origin)
{
    if (!config::build::kDebugBuild)
        return false;
    std::string_view dev = config::build::kDevServerUrl;
    // A browser's "origin" header has no trailing slash, so one on the configured address would
    // keep the two from ever being equal.
    if (dev.ends_with('/'))
        dev.remove_suffix(1);
    return origin == dev;
}

// The strings, request and responder are taken by value because the task runs on after the handler
// has returned, and the coroutine frame must own them. The transport is only referenced and has to
// outlive the task.
boost::asio::awaitable<void> answer_api_request(net::HttpTransport& transport, std::string service_origin,
    shell::SchemeRequest request, shell::SchemeResponder responder)
{
    auto response = co_await proxy_api_request(transport, std::move(service_origin), std::move(request));
    responder.respond(std::move(response));
}

}

bool is_safe_api_path(std::string_view path)
{
    if (path.size() < kApiPrefix.size() || !path.starts_with(kApiPrefix))
        return false;
    if (has_dot_segment(path) || path.find('\\') != std::string_view::npos)
        return false;
    // The service decodes the path before it resolves dot segments ("%2e%2e" is ".."), so the
    // decoded form must pass too; a malformed escape is refused rather than guessed at.
    auto decoded = percent_decode(path);
    if (!decoded || decoded->find('\\') != std::string::npos || decoded->find('\0') != std::string::npos)
        return false;
    // The second segment check also sees slashes that were encoded: "/api/a%2f..%2fb" has no dot
    // segment as written, but decodes to "/api/a/../b" and is refused.
    return decoded->starts_with(kApiPrefix) && !has_dot_segment(*decoded);
}

std::optional<std::string> build_service_url(std::string_view service_origin, std::string_view path,
    std::optional<std::string_view> query)
{
    std::string text(service_origin);
    text += path;
    if (query) {
        text += '?';
        text += *query;
    }
    // The path is glued on as text, which could change the host if it didn't start with a slash.
    // Comparing the parsed origins, rather than the start of the string, catches that. The path is
    // checked again in its parsed form because that is what gets sent.
    auto origin = net::parse_url(service_origin);
    auto built = net::parse_url(text);
    if (!origin || !built || !net::same_origin(*origin, *built) || !is_safe_api_path(built->path))
        return std::nullopt;
    return built->text;
}

SplitUri split_request_uri(std::string_view uri)
{
    auto scheme_end = uri.find("://");
    auto rest = scheme_end == std::string_view::npos ? uri : uri.substr(scheme_end + 3);
    // The fragment is cut first, so a question mark inside it isn't taken for the start of a
    // query.
    rest = rest.substr(0, rest.find('#'));
    auto path_start = rest.find_first_of("/?");
    if (path_start == std::string_view::npos)
        return {};
    rest = rest.substr(path_start);
    auto question = rest.find('?');
    if (question == std::string_view::npos)
        return { rest, std::nullopt };
    // A bare "?" at the end gives an empty query rather than none, and build_service_url then puts
    // the question mark back.
    return { rest.substr(0, question), rest.substr(question + 1) };
}

shell::Headers collect_forward_headers(const shell::Headers& headers, std::span<const std::string_view> names)
{
    // Works as an allow list: a header not named in the list is dropped without notice, and a
    // listed one that is absent is skipped.
    shell::Headers collected;
    for (auto name : names) {
        if (auto value = shell::find_header(headers, name))
            collected.push_back({ std::string(name), std::move(*value) });
    }
    return collected;
}

std::string cors_origin(const shell::Headers& request_headers)
{
    auto origin = shell::find_header(request_headers, "origin");
    if (!origin)
        return "*";
    if (*origin == kPageOrigin || is_dev_server_origin(*origin))
        return *origin;
    return std::string(kPageOrigin);
}

void apply_cors_headers(shell::SchemeResponse& response, std::string_view origin)
{
    // Inserted at the front, ahead of headers already present. Nothing is replaced, so calling
    // this twice on one response would send each header twice.
    response.headers.insert(response.headers.begin(),
        {
            { "access-control-allow-origin", std::string(origin) },
            { "vary", "Origin" },
            { "access-control-expose-headers", "retry-after, x-request-id, x-tarvello-transport-error" },
        });
}

shell::SchemeResponse preflight_response(std::string_view origin, const shell::Headers& request_headers)
{
    shell::SchemeResponse response;
    response.status = 204;
    apply_cors_headers(response, origin);
    auto requested = shell::find_header(request_headers, "access-control-request-headers");
    response.headers.push_back({ "access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE" });
    // Echoing the requested names only lets the browser send them. The proxy still forwards none
    // but those in kForwardedRequestHeaders.
    response.headers.push_back({ "access-control-allow-headers", requested ? *requested : std::string(kDefaultAllowedHeaders) });
    response.headers.push_back({ "access-control-max-age", "86400" });
    response.headers.push_back({ "access-control-allow-private-network", "true" });
    return response;
}

shell::SchemeResponse network_error_response(std::string_view origin)
{
    shell::SchemeResponse response;
    response.status = 502;
    apply_cors_headers(response, origin);
    response.headers.push_back({ "x-tarvello-transport-error", "1" });
    response.headers.push_back({ "content-type", "application/json" });
    response.body = kNetworkErrorBody;
    return response;
}

boost::asio::awaitable<shell::SchemeResponse> proxy_api_request(net::HttpTransport& transport, std::string service_origin,
    shell::SchemeRequest request)
{
    auto origin = cors_origin(request.headers);
    // Answered before the path is looked at, so a preflight gets 204 even for a path that the real
    // request would see refused.
    if (request.method == "OPTIONS")
        co_return preflight_response(origin, request.headers);
    auto [path, query] = split_request_uri(request.uri);
    auto url = is_safe_api_path(path) ? build_service_url(service_origin, path, query) : std::nullopt;
    if (!url) {
        shell::SchemeResponse refused;
        refused.status = 404;
        apply_cors_headers(refused, origin);
        co_return refused;
    }
    net::HttpRequest outgoing;
    outgoing.method = request.method;
    outgoing.url = std::move(*url);
    outgoing.headers = collect_forward_headers(request.headers, kForwardedRequestHeaders);
    outgoing.body = std::move(request.body);
    outgoing.timeout = kProxyTimeout;
    outgoing.remember_address = true;
    auto answer = co_await transport.send(std::move(outgoing));
    // An error status from the service, such as 404 or 500, is a normal answer and passes through.
    // Only a failed send or a status outside 100 to 999 becomes the 502.
    if (!answer || answer->status < 100 || answer->status > 999)
        co_return network_error_response(origin);
    shell::SchemeResponse response;
    response.status = answer->status;
    response.headers = collect_forward_headers(answer->headers, kReturnedHeaders);
    // Has to come after the assignment above, which replaces the whole header list and would
    // discard them.
    apply_cors_headers(response, origin);
    response.body = std::move(answer->body);
    co_return response;
}

void api_scheme_handler(shell::AppHandle& app, shell::SchemeRequest request, shell::SchemeResponder responder)
{
    // Read once per request: the origin never comes from the page.
    auto service_origin = app.state<auth::AuthState>().service_origin();
    // The origin is read before the spawn, so the task holds its own copy and needs no reference
    // to the application handle.
    app.runtime().spawn(answer_api_request(net::shared_http_client(), std::move(service_origin), std::move(request), std::move(responder)));
}

}
