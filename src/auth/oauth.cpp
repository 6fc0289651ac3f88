#include "auth/oauth.hpp"

#include "auth/auth_state.hpp"
#include "auth/requests.hpp"
#include "config/build_settings.hpp"
#include "deep_link/deep_link.hpp"
#include "window/window.hpp"
#include "shell/bridge.hpp"
#include "shell/shell.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <memory>

namespace tarvello::auth {

namespace {

// Paths and bodies are built outside the coroutines: g++ 12 rejects string literals in
// initialiser lists inside a coroutine body.
constexpr std::string_view kExchangePath = "/api/v1/auth/oauth/exchange";

bool known_provider(std::string_view provider)
{
    return provider == "google" || provider == "github" || provider == "discord";
}

std::string authorize_path(const std::string& provider)
{
    return "/api/v1/auth/oauth/" + provider + "/authorize";
}

Json authorize_body(std::string challenge)
{
    return Json { { "codeChallenge", std::move(challenge) } };
}

Json exchange_body(std::string code, std::string verifier)
{
    return Json { { "code", std::move(code) }, { "codeVerifier", std::move(verifier) } };
}

Error refusal(std::string_view text)
{
    return to_command_error(AuthError::text(std::string(text)));
}

// The system's URL handlers parse URLs their own way; text that parsers could read differently
// (white space, control characters, backslashes) is not handed over at all.
bool plain_url_text(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f || c == '\\';
    });
}

bool same_origin(const LinkUrl& url, std::string_view origin)
{
    auto allowed = parse_url(origin);
    return allowed && allowed->scheme == url.scheme && allowed->host == url.host && allowed->port == url.port;
}

// Leaves the sign-in in the slot, replacing (and so cancelling) any older one.
boost::asio::awaitable<SignInReceiver> leave_pending(PendingSignInSlot& slot, std::string sign_in_state)
{
    auto [sender, receiver] = make_sign_in_channel(co_await boost::asio::this_coro::executor);
    std::optional<PendingSignIn> replaced;
    {
        auto guard = co_await slot.lock.lock();
        replaced = std::exchange(slot.pending, PendingSignIn { std::move(sign_in_state), std::move(sender) });
    }
    co_return std::move(receiver);
}

// After the wait ran out: forgets the sign-in, unless a newer one has taken the slot since.
boost::asio::awaitable<void> forget_pending(PendingSignInSlot& slot, const SignInReceiver& receiver)
{
    std::optional<PendingSignIn> expired;
    auto guard = co_await slot.lock.lock();
    if (slot.pending && slot.pending->sender.pairs_with(receiver))
        expired = std::exchange(slot.pending, std::nullopt);
}

// Opens the URL on the main thread, where the shell's opener lives, and resumes the waiting
// task with the result. A plain function rather than a coroutine: g++ 12 destroys a lambda's
// moved captures twice when the lambda is built inside a co_await expression.
boost::asio::awaitable<Result<void>> open_in_browser(shell::AppHandle& app, std::string url)
{
    auto initiate = [&app, url = std::move(url)](auto handler) {
        auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
        app.run_on_main([&app, waiting, url] {
            auto opened = app.opener().open_url(url);
            auto executor = boost::asio::get_associated_executor(*waiting);
            boost::asio::post(executor, [waiting, opened = std::move(opened)]() mutable { std::move(*waiting)(std::move(opened)); });
        });
    };
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void(Result<void>)>(std::move(initiate), boost::asio::use_awaitable);
}

struct CallbackQuery {
    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> error;
};

// The last value of each name counts; other names are ignored.
CallbackQuery read_callback_query(const LinkUrl& link)
{
    CallbackQuery query;
    for (auto& [name, value] : form_urlencoded_pairs(link.query.value_or(""))) {
        if (name == "code")
            query.code = std::move(value);
        else if (name == "state")
            query.state = std::move(value);
        else if (name == "error")
            query.error = std::move(value);
    }
    return query;
}

SignInOutcome callback_outcome(CallbackQuery query)
{
    if (query.code)
        return AuthorizationCode { std::move(*query.code) };
    if (query.error == "unauthenticated")
        return SignInFailure { std::string(kSignInNotCompletedText) };
    return SignInFailure { std::string(kSignInFailedText) };
}

}

BrowserSignInOptions default_browser_sign_in_options()
{
    BrowserSignInOptions options;
    if constexpr (config::build::kTestHooks)
        options.plain_origin = std::string(config::build::kServiceOrigin);
    return options;
}

bool may_open_authorize_url(std::string_view text, std::string_view plain_origin)
{
    if (!plain_url_text(text))
        return false;
    auto url = parse_url(text);
    if (!url || url->has_credentials || !url->host || url->host->empty())
        return false;
    if (url->scheme == "https")
        return true;
    return url->scheme == "http" && !plain_origin.empty() && same_origin(*url, plain_origin);
}

AuthReply browser_sign_in(shell::AppHandle& app, AuthState& state, std::string provider, BrowserSignInOptions options)
{
    if (!known_provider(provider))
        co_return refusal(kProviderUnavailableText);
    auto verifier = pkce_code_verifier(options.random);
    if (!verifier)
        co_return refusal(kGenericFailureText);

    auto authorization = co_await send_authorize_request(state, authorize_path(provider), authorize_body(pkce_challenge(*verifier)));
    if (!authorization)
        co_return to_command_error(authorization.error());
    // Nothing is left pending for an answer the browser must not be sent to.
    if (authorization->state.empty() || !may_open_authorize_url(authorization->authorize_url, options.plain_origin))
        co_return refusal(kUnexpectedAnswerText);

    auto& slot = state.pending_sign_in();
    auto receiver = co_await leave_pending(slot, std::move(authorization->state));
    // The sign-in stays pending without a listener: a later callback still brings the window
    // forward, and a newer sign-in or the callback takes it out.
    if (auto opened = co_await open_in_browser(app, std::move(authorization->authorize_url)); !opened)
        co_return refusal(kBrowserUnavailableText);

    auto outcome = co_await receiver.receive(options.wait);
    if (!outcome) {
        co_await forget_pending(slot, receiver);
        co_return refusal(kSignInTimedOutText);
    }
    if (auto* failure = std::get_if<SignInFailure>(&*outcome))
        co_return refusal(failure->message);
    // Signed in another way meanwhile: the sign-in ends quietly with the session now held.
    if (std::holds_alternative<SignedInAnotherWay>(*outcome))
        co_return serialize_auth_status(co_await state.fetch_me());

    auto code = std::get<AuthorizationCode>(std::move(*outcome)).value;
    auto pair = co_await send_auth_request(state, kExchangePath, exchange_body(std::move(code), std::move(*verifier)));
    if (!pair)
        co_return to_command_error(pair.error());
    if (auto saved = co_await state.store_session(*pair, SessionSource::SignIn); !saved)
        co_return to_command_error(saved.error());
    co_return serialize_auth_status(co_await state.fetch_me());
}

boost::asio::awaitable<bool> answer_sign_in(PendingSignInSlot& slot, const LinkUrl& link)
{
    auto guard = co_await slot.lock.lock();
    if (!slot.pending)
        co_return false;
    auto query = read_callback_query(link);
    if (!query.state || !shell::constant_time_equals(*query.state, slot.pending->state))
        co_return false;
    auto pending = std::exchange(slot.pending, std::nullopt);
    std::move(pending->sender).send(callback_outcome(std::move(query)));
    co_return true;
}

}

namespace tarvello::deep_link {

namespace {

boost::asio::awaitable<void> complete_sign_in(shell::AppHandle& app, auth::PendingSignInSlot& slot, LinkUrl link)
{
    bool answered = co_await auth::answer_sign_in(slot, link);
    if (answered)
        focus_main_window(app);
}

}

// Not a coroutine itself: the session is looked up by the router, on the main thread, so the
// task touches nothing of the application's managed states but the slot.
boost::asio::awaitable<void> handle_sign_in_callback(shell::AppHandle& app, LinkUrl link)
{
    return complete_sign_in(app, app.state<auth::AuthState>().pending_sign_in(), std::move(link));
}

}
