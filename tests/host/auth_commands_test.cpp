/*
 * Drives the auth commands from call to reply over a scripted HTTP service, with no real network.
 * The test class builds an AuthFixture and then an AccountService, whose handlers are on the
 * transport before a test body starts, so a test replaces just the endpoint that should behave
 * differently. login() and call() run a command's coroutine to its end, after which the test
 * compares the reply, the stored refresh token and the recorded requests. One counter numbers both
 * tokens of a pair, so a token's number tells which issue it came from.
 */
#include "auth/commands.hpp"
#include "auth_fakes.hpp"
#include "shell/log.hpp"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

constexpr const char* kLogin = "POST /api/v1/auth/login";
constexpr const char* kRegister = "POST /api/v1/auth/register";
constexpr const char* kRefresh = "POST /api/v1/auth/refresh";
constexpr const char* kLogout = "POST /api/v1/auth/logout";
constexpr const char* kLogoutAll = "POST /api/v1/auth/logout-all";
constexpr const char* kMe = "GET /api/v1/me";
// The quote, the backslash and the non-ASCII letter make the sign-in body parse back to this value
// only if it was escaped correctly.
constexpr const char* kPassword = "pa\"ss wörd\\";

// A small service: one account, tokens numbered as they are issued, rotation on refresh.
struct AccountService {
    // The handlers capture this, so the service must stay where it is for as long as requests can
    // arrive.
    explicit AccountService(AuthFixture& fixture)
        : f(fixture)
    {
        f.transport->on(kLogin, [this](const net::HttpRequest& request) {
            auto body = Json::parse(request.body);
            // A missing field reads as the empty string and is refused with 401 like a wrong one,
            // instead of throwing.
            if (body.value("email", "") != "listener@tarvello.test" || body.value("password", "") != kPassword)
                return answer(401, Json { { "error", { { "code", "invalid_credentials" }, { "message", "That e-mail and password do not match." } } } });
            return issue();
        });
        f.transport->on(kRegister, [this](const net::HttpRequest&) { return issue(); });
        f.transport->on(kRefresh, [this](const net::HttpRequest& request) {
            // The newest refresh token is the one that works: after two issues "rt-2" is traded
            // and "rt-1" gets 401.
            if (Json::parse(request.body).value("refreshToken", "") != "rt-" + std::to_string(issued))
                return answer(401, Json { { "error", { { "message", "Your session has ended." } } } });
            return issue();
        });
        f.transport->on(kMe, [this](const net::HttpRequest& request) {
            // Issuing a pair also retires the previous access token here, so a caller that held on
            // to "at-1" after a refresh is refused.
            if (bearer(request) != "at-" + std::to_string(issued))
                return answer(401, Json { { "error", { { "message", "Your session has expired." } } } });
            return answer(200, me_answer("u1", "listener@tarvello.test"));
        });
        for (const char* path : { kLogout, kLogoutAll })
            f.transport->on(path, [](const net::HttpRequest&) { return answer(200, Json { { "ok", true } }); });
    }

    Result<net::HttpResponse> issue()
    {
        // Counting up before the pair is built makes the first one at-1 and rt-1, and leaves the
        // counter equal to the number the handlers compare with. The pair lasts an hour on the
        // fixture's clock.
        ++issued;
        return answer(200, token_pair("at-" + std::to_string(issued), "rt-" + std::to_string(issued), f.now_ms + 3'600'000));
    }

    static std::string bearer(const net::HttpRequest& request)
    {
        // A request without the header gives the empty string, which matches no issued token.
        auto value = find_header(request.headers, "authorization");
        return value ? value->substr(std::string("Bearer ").size()) : std::string();
    }

    AuthFixture& f;
    // Handlers change this without a lock, so requests that issue tokens must not overlap.
    int issued { 0 };
};

class AuthCommands : public ::testing::Test, public AuthFixture {
protected:
    Result<Json> login(const std::string& password = kPassword)
    {
        return run(runtime, auth::auth_login(state, "listener@tarvello.test", password));
    }
    Result<Json> call(auth::AuthReply reply) { return run(runtime, std::move(reply)); }

    // Built after the AuthFixture base, whose transport it fills, and destroyed before it, so no
    // request may still be running when a test ends.
    AccountService service { *this };
};

TEST_F(AuthCommands, sign_in_answers_the_status_and_keeps_the_refresh_token_only_in_the_store)
{
    std::vector<std::string> logged;
    log::set_sink_for_testing([&](log::Level, std::string_view, std::string_view message) { logged.emplace_back(message); });
    auto status = login();
    // Reset before the first ASSERT, which can leave the test early while the sink still refers to
    // the local vector.
    log::set_sink_for_testing(nullptr);

    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ((*status)["signedIn"], true);
    EXPECT_EQ((*status)["accessToken"], "at-1");
    EXPECT_EQ((*status)["user"]["email"], "listener@tarvello.test");
    EXPECT_EQ((*status)["me"], me_answer("u1", "listener@tarvello.test"));
    EXPECT_EQ(stored_token(), "rt-1");
    EXPECT_EQ(status->dump().find("rt-1"), std::string::npos);
    // Stricter than searching for the token: a successful sign-in logs nothing.
    EXPECT_TRUE(logged.empty());

    // What the service received: the client header, a JSON body that survives quotes and
    // backslashes, no bearer on the sign-in, and the 20 s limit.
    auto sent = transport->requests().front();
    EXPECT_EQ(sent.url, std::string(kOrigin) + "/api/v1/auth/login");
    EXPECT_EQ(find_header(sent.headers, "x-tarvello-client"), "tarvello-desktop/1.15.4");
    EXPECT_EQ(find_header(sent.headers, "content-type"), "application/json");
    EXPECT_EQ(find_header(sent.headers, "authorization"), std::nullopt);
    EXPECT_EQ(Json::parse(sent.body), (Json { { "email", "listener@tarvello.test" }, { "password", kPassword } }));
    EXPECT_EQ(sent.timeout, std::chrono::seconds(20));
    // The sign-in is followed by a request for the account, already made with the new access
    // token.
    auto me = transport->requests().back();
    EXPECT_EQ(me.method, "GET");
    EXPECT_EQ(find_header(me.headers, "authorization"), "Bearer at-1");
}

TEST_F(AuthCommands, refused_sign_in_rejects_with_the_services_message_and_keeps_the_old_session)
{
    ASSERT_TRUE(login());
    auto refused = login("wrong");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "That e-mail and password do not match.");
    EXPECT_EQ(stored_token(), "rt-1");
    // A refresh would have answered at-2, so at-1 shows that the cached access token outlived the
    // refused sign-in.
    EXPECT_EQ(*call(auth::auth_access_token(state)), "at-1");
}

TEST_F(AuthCommands, sign_in_failures_reach_the_page_as_sentences)
{
    struct Case {
        const char* name;
        FakeTransport::Handler login;
        const char* text;
    };
    // The service's own message is shown only when the whole body parses: "Bad." is dropped
    // because of the junk after the object. A 200 without a refresh token counts as a failure too.
    std::vector<Case> cases {
        { "html_error_page", [](const net::HttpRequest&) { return answer(500, std::string("<html>oops</html>")); }, "Something went wrong. Try again." },
        { "error_body_then_junk", [](const net::HttpRequest&) { return answer(400, std::string(R"({"error":{"message":"Bad."}}junk)")); }, "Something went wrong. Try again." },
        { "no_refresh_token", [](const net::HttpRequest&) { return answer(200, Json { { "accessToken", "a" }, { "accessTokenExpiresAtMs", 1 } }); }, "The server returned an unexpected answer." },
        { "unreachable", [](const net::HttpRequest&) { return unreachable(); }, "Connection lost. Check your network and try again." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the check for an empty store also relies on the earlier
        // cases having saved nothing.
        transport->on(kLogin, c.login);
        auto refused = login();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, c.text);
        EXPECT_EQ(stored_token(), std::nullopt);
    }
}

TEST_F(AuthCommands, register_sends_the_three_fields)
{
    auto status = call(auth::auth_register(state, "new@tarvello.test", "Secret-1", "New Person"));
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["signedIn"], true);
    EXPECT_EQ(Json::parse(transport->requests().front().body),
        (Json { { "displayName", "New Person" }, { "email", "new@tarvello.test" }, { "password", "Secret-1" } }));
}

TEST_F(AuthCommands, first_status_is_the_startup_status_and_later_ones_are_fresh)
{
    store_token("rt-0");
    service.issued = 0;
    // Accepts any refresh token, so the stored one just has to exist; the first pair issued is
    // at-1 and rt-1.
    transport->on(kRefresh, [this](const net::HttpRequest&) { return service.issue(); });
    // Not waited for, so the first status command may arrive while the start-up status is still
    // being worked out. A single account request afterwards shows that both used the same one.
    auto warm_up = start(runtime, state.startup_status());
    auto first = call(auth::auth_status(state));
    ASSERT_TRUE(first);
    EXPECT_EQ(auth::serialize_auth_status(warm_up.get()), *first);
    EXPECT_EQ(transport->count(kMe), 1);

    auto second = call(auth::auth_status(state));
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(transport->count(kMe), 2);
}

TEST_F(AuthCommands, refresh_right_after_sign_in_answers_the_same_token)
{
    ASSERT_TRUE(login());
    EXPECT_EQ(*call(auth::auth_refresh(state)), *call(auth::auth_access_token(state)));
    // The token still has its full hour, so an explicit refresh hands it out again without asking
    // the service.
    EXPECT_EQ(transport->count(kRefresh), 0);
}

TEST_F(AuthCommands, token_commands_answer_null_when_signed_out_and_reject_when_unreachable)
{
    EXPECT_EQ(*call(auth::auth_access_token(state)), Json(nullptr));
    // With a refresh token but no access token the command has to ask the service. Failing to
    // reach it is an error, not null, because null would tell the page that nobody is signed in.
    store_token("rt-x");
    transport->on(kRefresh, [](const net::HttpRequest&) { return unreachable(); });
    auto failed = call(auth::auth_refresh(state));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Connection lost. Check your network and try again.");
}

TEST_F(AuthCommands, sign_out_refreshes_a_stale_token_first_and_always_forgets_the_session)
{
    ASSERT_TRUE(login());
    now_ms += 3'600'000; // the access token is stale, the refresh token good
    run(runtime, auth::auth_logout(state));
    auto requests = transport->requests();
    ASSERT_EQ(transport->count(kLogout), 1);
    // The clock stands exactly at the expiry of at-1, so rt-1 is traded first and the sign-out
    // carries at-2.
    EXPECT_EQ(AccountService::bearer(requests.back()), "at-2");
    EXPECT_EQ(Json::parse(requests.back().body), Json::object());
    EXPECT_EQ(stored_token(), std::nullopt);
    EXPECT_EQ(*call(auth::auth_access_token(state)), Json(nullptr));
}

TEST_F(AuthCommands, sign_out_never_fails)
{
    struct Case {
        const char* name;
        FakeTransport::Handler logout;
    };
    std::vector<Case> cases {
        { "offline", [](const net::HttpRequest&) { return unreachable(); } },
        { "no_content", [](const net::HttpRequest&) { return answer(204, std::string()); } },
        { "refused", [](const net::HttpRequest&) { return answer(401, std::string()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in again for each case, because the case before it ended signed out.
        ASSERT_TRUE(login());
        transport->on(kLogoutAll, c.logout);
        // run() rethrows whatever the command throws, so getting past this line is part of the
        // check.
        run(runtime, auth::auth_logout_all(state));
        EXPECT_EQ(stored_token(), std::nullopt);
        EXPECT_EQ(*call(auth::auth_status(state)), auth::serialize_auth_status({}));
    }
    // Forgetting has to work with nothing stored, and twice in a row.
    run(runtime, auth::auth_forget(state));
    run(runtime, auth::auth_forget(state));
    EXPECT_EQ(stored_token(), std::nullopt);
}

}
}
