/*
 * Sends the account requests and turns each answer into a value or an AuthError. Both kinds of
 * request go through send, which maps a transport failure to the network error and leaves the
 * status for its callers to judge. From there send_for_record gives a 2xx body to a strict record
 * parser, while check_auth_response takes any JSON value.
 */
#include "auth/requests.hpp"

#include "auth/auth_state.hpp"

#include <chrono>
#include <optional>

namespace tarvello::auth {

namespace {

constexpr std::chrono::milliseconds kAccountRequestTimeout { 20000 };
constexpr std::string_view kMePath = "/api/v1/me";

// The coroutine starts only once awaited and keeps references and raw pointers, so their targets
// must live until then; the callers here await it in the same expression. A null body sends
// neither text nor content type.
boost::asio::awaitable<AuthResult<net::HttpResponse>> send(
    AuthState& state, std::string method, std::string_view path, const Json* body, const std::string* bearer)
{
    net::HttpRequest request;
    request.method = std::move(method);
    request.url = state.service_origin() + std::string(path);
    request.timeout = kAccountRequestTimeout;
    // The client hands the answering server's address to the remembered-address logic.
    request.remember_address = true;
    request.headers.push_back({ "x-tarvello-client", std::string(kClientHeaderValue) });
    if (body) {
        request.headers.push_back({ "content-type", "application/json" });
        // Replacing never triggers for text that arrived as JSON; it keeps a stray byte in a
        // stored token from throwing here.
        request.body = body->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (bearer)
        request.headers.push_back({ "authorization", "Bearer " + *bearer });
    auto answer = co_await state.http().send(std::move(request));
    if (!answer)
        co_return AuthError::network();
    co_return std::move(answer).value();
}

bool succeeded(const net::HttpResponse& response)
{
    // A redirect counts as a failure: 204 passes, 304 does not.
    return response.status >= 200 && response.status <= 299;
}

AuthError service_failure(const net::HttpResponse& response)
{
    // A 401 whose body is {"error":{"message":"Expired"}} becomes service(401, "Expired"). A 502
    // with an HTML page keeps its status but gets the generic text.
    auto message = parse_api_error(response.body);
    return AuthError::service(static_cast<std::uint16_t>(response.status), message ? *message : std::string(kGenericFailureText));
}

// POSTs `body` without a bearer token and reads the record `parse` expects from a 2xx answer.
template<typename Record>
boost::asio::awaitable<AuthResult<Record>> send_for_record(
    AuthState& state, std::string_view path, const Json& body, std::optional<Record> (*parse)(std::string_view))
{
    auto answer = co_await send(state, "POST", path, &body, nullptr);
    if (!answer)
        co_return answer.error();
    if (!succeeded(*answer))
        co_return service_failure(*answer);
    auto record = parse(answer->body);
    // An unreadable 2xx body becomes a text error without a status, so refused_session() stays
    // false for it.
    if (!record)
        co_return AuthError::text(std::string(kUnexpectedAnswerText));
    co_return std::move(*record);
}

}

AuthResult<Json> check_auth_response(const net::HttpResponse& response)
{
    if (!succeeded(response))
        return service_failure(response);
    // With exceptions turned off, bad JSON yields a discarded value. An empty body is bad JSON
    // too, so an empty 204 ends as the unexpected-answer text.
    auto value = Json::parse(response.body, nullptr, false);
    if (value.is_discarded())
        return AuthError::text(std::string(kUnexpectedAnswerText));
    return value;
}

boost::asio::awaitable<AuthResult<TokenPair>> send_auth_request(AuthState& state, std::string_view path, const Json& body)
{
    co_return co_await send_for_record(state, path, body, parse_token_pair);
}

boost::asio::awaitable<AuthResult<OAuthAuthorize>> send_authorize_request(AuthState& state, std::string_view path, const Json& body)
{
    co_return co_await send_for_record(state, path, body, parse_oauth_authorize);
}

boost::asio::awaitable<AuthResult<Json>> send_authed_request(AuthState& state, std::string_view path, const std::string& bearer)
{
    // A named local, because send receives its address and reads it after this coroutine has
    // suspended.
    const Json empty = Json::object();
    auto answer = co_await send(state, "POST", path, &empty, &bearer);
    if (!answer)
        co_return answer.error();
    co_return check_auth_response(*answer);
}

boost::asio::awaitable<AuthResult<Json>> request_me(AuthState& state, const std::string& bearer)
{
    auto answer = co_await send(state, "GET", kMePath, nullptr, &bearer);
    if (!answer)
        co_return answer.error();
    co_return check_auth_response(*answer);
}

}
