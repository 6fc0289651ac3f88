/*
 * Pairs each failure text with one of two shared code words as compile-time constants, so callers
 * can tell a time-out from other failures by the code alone.
 */
#pragma once

// Every failure of the transport itself: the code word is "network" or "timeout"; the text is
// short, technical and never holds a secret.

#include "lib/command_error.hpp"

#include <string_view>

namespace tarvello::net::errors {

// The host look-up also uses this word directly, with a text that carries the resolver's own
// message.
inline constexpr std::string_view kNetwork = "network";
inline constexpr std::string_view kTimeout = "timeout";

inline constexpr ErrorText kHeaderLineBreak { kNetwork, "a request header holds a line break" };
inline constexpr ErrorText kNoAddress { kNetwork, "the host name has no address" };
inline constexpr ErrorText kTimedOut { kTimeout, "the request timed out" };
inline constexpr ErrorText kNotHttpUrl { kNetwork, "the URL is not an http or https URL" };
inline constexpr ErrorText kTooManyRedirects { kNetwork, "too many redirects" };
// `HttpClient::send` also answers with this when the redirect target does not parse as a URL.
inline constexpr ErrorText kInsecureRedirect { kNetwork, "a redirect to an address that is not https was refused" };
inline constexpr ErrorText kClientUnavailable { kNetwork, "the HTTP client is not available" };
inline constexpr ErrorText kNotPrepared { kNetwork, "the request could not be prepared" };
inline constexpr ErrorText kNotStarted { kNetwork, "the request could not be started" };
inline constexpr ErrorText kClientStopped { kNetwork, "the HTTP client stopped" };
inline constexpr ErrorText kSinkStopped { kNetwork, "the receiver of the answer stopped it" };
inline constexpr ErrorText kNoAnswerInTime { kTimeout, "no answer came in time" };
// A stall carries the "network" code, so code that tests for "timeout" does not catch it.
inline constexpr ErrorText kAnswerStalled { kNetwork, "the answer stalled" };

}
