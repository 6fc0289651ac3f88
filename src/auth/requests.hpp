#pragma once

// The host's own requests to the service's account endpoints: 20 s for the whole exchange, the
// client header, JSON bodies, and the judging of answers into AuthError's texts. Nothing here
// logs or quotes a request, so passwords, tokens and authorization headers go nowhere else.

#include "auth/wire.hpp"
#include "config/build_settings.hpp"
#include "net/http.hpp"

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

namespace tarvello::auth {

class AuthState;

inline constexpr std::string_view kClientHeaderValue = config::build::kClientName;

// POSTs `body` without a bearer token and reads a TokenPair from a 2xx answer.
boost::asio::awaitable<AuthResult<TokenPair>> send_auth_request(AuthState& state, std::string_view path, const Json& body);
// POSTs `body` without a bearer token and reads an OAuthAuthorize from a 2xx answer.
boost::asio::awaitable<AuthResult<OAuthAuthorize>> send_authorize_request(AuthState& state, std::string_view path, const Json& body);
// POSTs {} with `bearer`; any JSON answer counts as success.
boost::asio::awaitable<AuthResult<Json>> send_authed_request(AuthState& state, std::string_view path, const std::string& bearer);
// GET "/api/v1/me" with `bearer`; the answer's JSON value.
boost::asio::awaitable<AuthResult<Json>> request_me(AuthState& state, const std::string& bearer);

// A 2xx answer's JSON value, or the failure its status and body stand for.
AuthResult<Json> check_auth_response(const net::HttpResponse& response);

}
