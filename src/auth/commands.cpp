/*
 * Carries out the account commands against the shared AuthState and turns each outcome into JSON
 * or a command error. Login and registration take one path: post the body, store the returned
 * token pair, then load the user for the status. The two logouts differ only in the path they
 * call, and both end by clearing the local session. Tokens are read and refreshed by AuthState, so
 * nothing is kept here between calls.
 */
#include "auth/commands.hpp"

#include "auth/auth_state.hpp"
#include "auth/oauth.hpp"
#include "auth/requests.hpp"

namespace tarvello::auth {

namespace {

// Paths and bodies are built outside the coroutines: g++ 12 rejects string literals in
// initialiser lists inside a coroutine body.
constexpr std::string_view kLoginPath = "/api/v1/auth/login";
constexpr std::string_view kRegisterPath = "/api/v1/auth/register";
constexpr std::string_view kLogoutPath = "/api/v1/auth/logout";
constexpr std::string_view kLogoutAllPath = "/api/v1/auth/logout-all";

Json login_body(std::string email, std::string password)
{
    return Json { { "email", std::move(email) }, { "password", std::move(password) } };
}

Json register_body(std::string email, std::string password, std::string display_name)
{
    return Json { { "displayName", std::move(display_name) }, { "email", std::move(email) }, { "password", std::move(password) } };
}

Json token_reply(const MaybeToken& token)
{
    return token ? Json(*token) : Json(nullptr);
}

// Two layers are unwrapped: a failed lookup becomes an error, while a successful lookup without a
// token is a normal answer. Signed out therefore gives JSON null, not a rejection.
AuthReply answer_token(AuthResult<MaybeToken> token)
{
    if (!token)
        co_return to_command_error(token.error());
    co_return token_reply(*token);
}

// Signs in with `body` at `path`; the answer is the new session's status.
AuthReply sign_in(AuthState& state, std::string_view path, Json body)
{
    auto pair = co_await send_auth_request(state, path, body);
    if (!pair)
        co_return to_command_error(pair.error());
    // Must come before fetch_me, so that the status is loaded with the new session; a failed save
    // rejects the command.
    if (auto saved = co_await state.store_session(*pair, SessionSource::SignIn); !saved)
        co_return to_command_error(saved.error());
    co_return serialize_auth_status(co_await state.fetch_me());
}

// Tells the service when it can, then forgets the session whatever the service said.
boost::asio::awaitable<void> sign_out(AuthState& state, std::string_view path)
{
    // This may refresh an expired access token, so the service can still be told.
    auto token = co_await state.valid_access_token();
    // An error and an absent token both skip the request; its own result is dropped, so being
    // offline cannot stop the sign-out.
    if (token && *token)
        (void)co_await send_authed_request(state, path, **token);
    co_await state.clear_session();
}

}

AuthReply auth_status(AuthState& state)
{
    // Only the first call of the run takes the shared start-up status; later calls load the user
    // again.
    if (state.take_startup_turn())
        co_return serialize_auth_status(co_await state.startup_status());
    co_return serialize_auth_status(co_await state.fetch_me());
}

AuthReply auth_login(AuthState& state, std::string email, std::string password)
{
    co_return co_await sign_in(state, kLoginPath, login_body(std::move(email), std::move(password)));
}

AuthReply auth_register(AuthState& state, std::string email, std::string password, std::string display_name)
{
    co_return co_await sign_in(state, kRegisterPath, register_body(std::move(email), std::move(password), std::move(display_name)));
}

AuthReply auth_oauth_start(shell::AppHandle& app, AuthState& state, std::string provider)
{
    co_return co_await browser_sign_in(app, state, std::move(provider), default_browser_sign_in_options());
}

AuthReply auth_access_token(AuthState& state)
{
    co_return co_await answer_token(co_await state.valid_access_token());
}

AuthReply auth_refresh(AuthState& state)
{
    co_return co_await answer_token(co_await state.refresh_session());
}

boost::asio::awaitable<void> auth_logout(AuthState& state)
{
    co_await sign_out(state, kLogoutPath);
}

boost::asio::awaitable<void> auth_logout_all(AuthState& state)
{
    co_await sign_out(state, kLogoutAllPath);
}

boost::asio::awaitable<void> auth_forget(AuthState& state)
{
    co_await state.clear_session();
}

}
