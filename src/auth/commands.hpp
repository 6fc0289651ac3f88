#pragma once

// The account commands. Each answers a JSON value or an Error whose message is the finished
// sentence the page shows.

#include "lib/result.hpp"
#include "lib/json.hpp"

#include <boost/asio/awaitable.hpp>

#include <string>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::auth {

class AuthState;

using AuthReply = boost::asio::awaitable<Result<Json>>;

AuthReply auth_status(AuthState& state);
AuthReply auth_login(AuthState& state, std::string email, std::string password);
AuthReply auth_register(AuthState& state, std::string email, std::string password, std::string display_name);
AuthReply auth_oauth_start(shell::AppHandle& app, AuthState& state, std::string provider);
// The access token as a JSON string, or null when there is no session.
AuthReply auth_access_token(AuthState& state);
AuthReply auth_refresh(AuthState& state);
// These never fail.
boost::asio::awaitable<void> auth_logout(AuthState& state);
boost::asio::awaitable<void> auth_logout_all(AuthState& state);
boost::asio::awaitable<void> auth_forget(AuthState& state);

}
