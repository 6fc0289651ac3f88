#pragma once

// Browser sign-in: the authorisation-code flow with a PKCE proof key. The command asks the
// service for an authorisation URL, opens it in the system browser, waits for the callback link
// that a second start (or the deep-link service) brings back, and exchanges its code.
//
// Thread rules: both halves run as tasks of the task runtime; they share only the session's
// pending sign-in slot and its one-shot channel. The browser is opened on the main thread.

#include "auth/commands.hpp"
#include "auth/pending_sign_in.hpp"
#include "auth/pkce.hpp"
#include "lib/link_url.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace tarvello::auth {

inline constexpr std::string_view kProviderUnavailableText = "That sign-in method is not available.";
inline constexpr std::string_view kBrowserUnavailableText = "Could not open your browser.";
inline constexpr std::string_view kSignInTimedOutText = "Sign in timed out.";
inline constexpr std::string_view kSignInNotCompletedText = "Sign in was not completed.";
inline constexpr std::string_view kSignInFailedText = "Sign in failed.";

inline constexpr std::chrono::seconds kSignInWait { 300 };

struct BrowserSignInOptions {
    // How long the command waits for the callback once the browser was opened.
    std::chrono::steady_clock::duration wait { kSignInWait };
    RandomBytes random { system_random_bytes() };
    // An "http" origin whose pages may be opened besides "https" ones: the test service's own, in
    // test builds; empty otherwise.
    std::string plain_origin;
};

BrowserSignInOptions default_browser_sign_in_options();

// The body of `auth_oauth_start`: the new session's status, or the sentence the page shows.
AuthReply browser_sign_in(shell::AppHandle& app, AuthState& state, std::string provider, BrowserSignInOptions options);

// Whether an authorisation URL from the service may go to the system's URL handler: an absolute
// "https" URL (or one of `plain_origin`) with a host and without user information.
bool may_open_authorize_url(std::string_view url, std::string_view plain_origin);

// Answers the waiting sign-in from a callback link; true when the link was meant for it (the
// window should then come forward). A link while nothing waits, or without the waiting state,
// changes nothing.
boost::asio::awaitable<bool> answer_sign_in(PendingSignInSlot& slot, const LinkUrl& link);

}
