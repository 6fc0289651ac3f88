#include "auth/commands.hpp"

#include "auth/auth_state.hpp"

namespace tarvello::auth {

namespace {

Error not_yet()
{
    return make_error("unavailable", "Something went wrong. Try again.");
}

}

AuthReply auth_status(AuthState&)
{
    co_return Json { { "signedIn", false }, { "user", nullptr }, { "me", nullptr }, { "accessToken", nullptr } };
}

AuthReply auth_login(AuthState&, std::string, std::string)
{
    co_return not_yet();
}

AuthReply auth_register(AuthState&, std::string, std::string, std::string)
{
    co_return not_yet();
}

AuthReply auth_oauth_start(shell::AppHandle&, AuthState&, std::string)
{
    co_return not_yet();
}

AuthReply auth_access_token(AuthState&)
{
    co_return Json(nullptr);
}

AuthReply auth_refresh(AuthState&)
{
    co_return Json(nullptr);
}

boost::asio::awaitable<void> auth_logout(AuthState&)
{
    co_return;
}

boost::asio::awaitable<void> auth_logout_all(AuthState&)
{
    co_return;
}

boost::asio::awaitable<void> auth_forget(AuthState&)
{
    co_return;
}

}
