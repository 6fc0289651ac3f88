#pragma once

// The account endpoints' records, the failure type of every account operation, and the records
// the page receives.

#include "lib/result.hpp"
#include "lib/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarvello::auth {

inline constexpr std::string_view kNetworkText = "Connection lost. Check your network and try again.";
inline constexpr std::string_view kUnexpectedAnswerText = "The server returned an unexpected answer.";
inline constexpr std::string_view kGenericFailureText = "Something went wrong. Try again.";

// Why an account operation got no usable answer. Only a service failure keeps the HTTP status:
// a refused refresh (401/403) ends the session, everything else leaves it alone.
struct AuthError {
    enum class Kind {
        Service,
        Message,
        Network,
    };

    Kind kind { Kind::Network };
    std::string message;
    std::uint16_t status { 0 };

    static AuthError service(std::uint16_t status, std::string message) { return { Kind::Service, std::move(message), status }; }
    static AuthError text(std::string message) { return { Kind::Message, std::move(message), 0 }; }
    static AuthError network() { return { Kind::Network, {}, 0 }; }

    bool refused_session() const { return kind == Kind::Service && (status == 401 || status == 403); }
    bool operator==(const AuthError&) const = default;
};

// The sentence the page shows for `error`.
std::string auth_error_message(const AuthError& error);
// The command-level error carrying that sentence.
Error to_command_error(const AuthError& error);

// A value or an AuthError.
template<typename T>
using AuthResult = Result<T, AuthError>;

struct TokenPair {
    std::string access_token;
    std::string refresh_token;
    std::int64_t access_token_expires_at_ms { 0 };
};

struct OAuthAuthorize {
    std::string authorize_url;
    std::string state;
};

// The signed-in user as the host keeps and reports it.
struct SessionUser {
    std::string id;
    std::string email;
    std::optional<std::string> display_name;
    std::optional<std::string> handle;
    std::optional<std::string> avatar_url;
    std::string role;
    std::string tier;
    std::optional<std::string> onboarded_at;

    bool operator==(const SessionUser&) const = default;
};

struct AuthStatus {
    bool signed_in { false };
    std::optional<SessionUser> user;
    std::optional<Json> me;
    std::optional<std::string> access_token;

    bool operator==(const AuthStatus&) const = default;
};

// Strict readers of answer texts: keys in any order, unknown keys ignored, a repeated key or a
// missing required one refused, an array holding the values in declaration order accepted, and
// nothing but JSON whitespace after the value. nullopt when unreadable.
std::optional<TokenPair> parse_token_pair(std::string_view text);
std::optional<OAuthAuthorize> parse_oauth_authorize(std::string_view text);
// The `error.message` of a failed answer's body.
std::optional<std::string> parse_api_error(std::string_view text);
// The user of an already parsed "/api/v1/me" answer.
std::optional<SessionUser> parse_me_response(const Json& me);

Json serialize_user(const SessionUser& user);
Json serialize_auth_status(const AuthStatus& status);

}
