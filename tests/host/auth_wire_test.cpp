#include "auth/wire.hpp"

#include <gtest/gtest.h>

namespace tarvello::auth {
namespace {

TEST(AuthWire, token_pair_reader_accepts_only_well_formed_records)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::int64_t> expiry; // nullopt: unreadable
    };
    std::vector<Case> cases {
        { "object", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":1700000000000})", 1700000000000 },
        { "keys_in_other_order", R"({"accessTokenExpiresAtMs":5,"refreshToken":"r","accessToken":"a"})", 5 },
        { "extra_keys_ignored", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":5,"user":{"id":"u"},"refreshTokenExpiresAtMs":9})", 5 },
        { "array_in_declared_order", R"(["a","r",5])", 5 },
        { "surrounding_whitespace", " \t\r\n{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"accessTokenExpiresAtMs\":5}\n\t ", 5 },
        { "negative_expiry", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":-5})", -5 },
        { "largest_expiry", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":9223372036854775807})", 9223372036854775807 },
        { "duplicate_key", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":5,"accessToken":"b"})", std::nullopt },
        { "duplicate_ignored_key", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":5,"x":1,"x":2})", std::nullopt },
        { "fractional_expiry", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":1.5})", std::nullopt },
        { "expiry_written_as_float", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":1.0})", std::nullopt },
        { "expiry_past_int64", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":9223372036854775808})", std::nullopt },
        { "expiry_as_text", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":"5"})", std::nullopt },
        { "missing_refresh_token", R"({"accessToken":"a","accessTokenExpiresAtMs":5})", std::nullopt },
        { "null_refresh_token", R"({"accessToken":"a","refreshToken":null,"accessTokenExpiresAtMs":5})", std::nullopt },
        { "array_too_short", R"(["a","r"])", std::nullopt },
        { "array_too_long", R"(["a","r",5,6])", std::nullopt },
        { "junk_after_record", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":5}x)", std::nullopt },
        { "second_value", R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAtMs":5} {})", std::nullopt },
        { "empty", "", std::nullopt },
        { "html", "<html>Bad gateway</html>", std::nullopt },
        { "not_an_object", "\"a\"", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pair = parse_token_pair(c.text);
        ASSERT_EQ(pair.has_value(), c.expiry.has_value());
        if (pair) {
            EXPECT_EQ(pair->access_token, "a");
            EXPECT_EQ(pair->refresh_token, "r");
            EXPECT_EQ(pair->access_token_expires_at_ms, *c.expiry);
        }
    }
}

TEST(AuthWire, error_body_gives_its_message_only_when_wholly_readable)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> message;
    };
    std::vector<Case> cases {
        { "service_form", R"({"error":{"code":"invalid_credentials","message":"Wrong password."}})", "Wrong password." },
        { "array_form", R"([["Wrong password."]])", "Wrong password." },
        { "followed_by_junk", R"({"error":{"message":"Wrong password."}} trailing)", std::nullopt },
        { "duplicate_message", R"({"error":{"message":"a","message":"b"}})", std::nullopt },
        { "message_not_text", R"({"error":{"message":5}})", std::nullopt },
        { "no_error_object", R"({"message":"Wrong password."})", std::nullopt },
        { "html", "<html><body>Internal error</body></html>", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_api_error(c.text), c.message);
    }
}

TEST(AuthWire, authorize_answer_needs_both_values)
{
    auto authorize = parse_oauth_authorize(R"({"authorizeUrl":"https://idp.example/auth","state":"s1","extra":true})");
    ASSERT_TRUE(authorize);
    EXPECT_EQ(authorize->authorize_url, "https://idp.example/auth");
    EXPECT_EQ(authorize->state, "s1");
    EXPECT_FALSE(parse_oauth_authorize(R"({"authorizeUrl":"https://idp.example/auth"})"));
}

TEST(AuthWire, session_user_writes_every_key_and_null_for_what_is_missing)
{
    Json me = Json::parse(R"({"user":{"id":"u1","email":"a@b.test","role":"user","tier":"free","bannerUrl":"x"}})");
    auto user = parse_me_response(me);
    ASSERT_TRUE(user);
    EXPECT_EQ(serialize_user(*user),
        Json::parse(R"({"id":"u1","email":"a@b.test","displayName":null,"handle":null,"avatarUrl":null,
            "role":"user","tier":"free","onboardedAt":null})"));

    me["user"]["handle"] = nullptr;
    me["onboardedAt"] = "2024-01-01T00:00:00Z";
    user = parse_me_response(me);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->handle, std::nullopt);
    EXPECT_EQ(user->onboarded_at, "2024-01-01T00:00:00Z");

    for (const char* broken : { R"({"user":{"id":"u1","email":"a@b.test","role":"user"}})", R"({"user":{"id":"u1","email":"a@b.test","role":"user","tier":"free","handle":7}})",
             R"({"onboardedAt":null})" }) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(parse_me_response(Json::parse(broken)));
    }
}

TEST(AuthWire, status_carries_me_with_sorted_keys_and_every_value_kept)
{
    // The service's order, a repeated key (the last value counts) and a fractional number.
    Json me = Json::parse(R"({"user":{"tier":"free","role":"user","id":"u1","email":"a@b.test","zeta":1,"alpha":2},
        "preferences":{"volume":0.25,"volume":0.5},"onboardedAt":null})");
    AuthStatus status { .signed_in = true, .user = parse_me_response(me), .me = me, .access_token = "at" };
    auto text = serialize_auth_status(status).dump();
    EXPECT_NE(text.find(R"("me":{"onboardedAt":null,"preferences":{"volume":0.5},"user":{"alpha":2,"email":"a@b.test","id":"u1","role":"user","tier":"free","zeta":1}})"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("accessToken":"at")"), std::string::npos);
    // Extra keys of the service's user stay in `me` but never enter `user`.
    EXPECT_EQ(serialize_auth_status(status)["user"].count("zeta"), 0u);

    EXPECT_EQ(serialize_auth_status(AuthStatus {}), Json::parse(R"({"signedIn":false,"user":null,"me":null,"accessToken":null})"));
}

TEST(AuthWire, error_texts)
{
    EXPECT_EQ(auth_error_message(AuthError::network()), "Connection lost. Check your network and try again.");
    EXPECT_EQ(auth_error_message(AuthError::service(401, "Wrong password.")), "Wrong password.");
    EXPECT_EQ(auth_error_message(AuthError::text("The server returned an unexpected answer.")), "The server returned an unexpected answer.");
    EXPECT_TRUE(AuthError::service(403, "x").refused_session());
    EXPECT_FALSE(AuthError::service(500, "x").refused_session());
}

}
}
