/*
 * Pins down when auth::AuthState reuses, refreshes, keeps or drops a session, calling it directly
 * instead of through the commands. Most tests install a token pair with sign_in(), script the
 * refresh and account endpoints, then ask for a token or a status and check the result against the
 * store and the request counts. Time moves only through the fixture's clock or the lifetime given
 * to sign_in(), so expiry needs no waiting. Throughout, a successful result holding nullopt means
 * signed out, while an error means the answer could not be found out or saved.
 */
#include "auth_fakes.hpp"
#include "lib/headers.hpp"
#include "patience.hpp"
#include "platform/linux/secret_service_store.hpp"

#include <gtest/gtest.h>

#include <future>

namespace tarvello::testing {
namespace {

using auth::AuthStatus;
using auth::MaybeToken;
using auth::SessionSource;
using TokenResult = auth::AuthResult<MaybeToken>;

constexpr const char* kRefresh = "POST /api/v1/auth/refresh";
constexpr const char* kMe = "GET /api/v1/me";

Json error_body(const std::string& message)
{
    return Json { { "error", { { "code", "x" }, { "message", message } } } };
}

// Installs a session whose access token ends `left_ms` from now, as a sign-in leaves it.
void sign_in(AuthFixture& f, const std::string& access, std::int64_t left_ms, const std::string& refresh = "rt-1",
    SessionSource source = SessionSource::SignIn)
{
    // A negative left_ms gives a token that has already expired, which forces the next caller to
    // refresh.
    auth::TokenPair pair { access, refresh, f.now_ms + left_ms };
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(run(f.runtime, f.state.store_session(pair, source)));
}

// The service trades `accepted` for a new pair; any other refresh token is refused with 401.
void serve_refresh(AuthFixture& f, const std::string& accepted, const std::string& new_access, const std::string& new_refresh)
{
    // The strings are captured by value because the handler outlives this call; the fixture is
    // captured by reference and must outlive the handler. The expiry is taken from the clock when
    // the answer is made.
    f.transport->on(kRefresh, [&f, accepted, new_access, new_refresh](const net::HttpRequest& request) {
        if (Json::parse(request.body).value("refreshToken", "") != accepted)
            return answer(401, error_body("Your session has ended."));
        return answer(200, token_pair(new_access, new_refresh, f.now_ms + 3'600'000));
    });
}

void serve_me(AuthFixture& f, const std::string& user_id = "u1")
{
    f.transport->on(kMe, [user_id](const net::HttpRequest&) { return answer(200, me_answer(user_id, user_id + "@tarvello.test")); });
}

TokenResult valid_token(AuthFixture& f)
{
    return run(f.runtime, f.state.valid_access_token());
}

AuthStatus fetch_me(AuthFixture& f)
{
    return run(f.runtime, f.state.fetch_me());
}

TEST(AuthSession, concurrent_callers_with_an_expired_token_share_one_refresh)
{
    AuthFixture f;
    sign_in(f, "at-old", -1000);
    serve_refresh(f, "rt-1", "at-new", "rt-2");
    // Long enough that every caller arrives while the first refresh is on the wire.
    f.transport->delay = std::chrono::milliseconds(100);

    std::vector<std::future<TokenResult>> callers;
    for (int i = 0; i < 10; ++i) {
        // Even callers ask for an explicit refresh and odd ones for a valid token, so both entry
        // points have to join the same refresh.
        auto call = i % 2 ? f.state.valid_access_token() : f.state.refresh_session();
        callers.push_back(start(f.runtime, std::move(call)));
    }
    for (auto& caller : callers) {
        auto token = caller.get();
        ASSERT_TRUE(token);
        EXPECT_EQ(*token, MaybeToken("at-new"));
    }
    // The handler would accept rt-1 a second time, so the equal tokens above prove nothing about
    // sharing; this count does.
    EXPECT_EQ(f.transport->count(kRefresh), 1);
    EXPECT_EQ(f.stored_token(), "rt-2");
}

TEST(AuthSession, access_token_is_given_up_sixty_seconds_before_its_expiry)
{
    struct Case {
        const char* name;
        std::int64_t left_ms;
        const char* expected;
        int refreshes;
    };
    // One millisecond separates the first two cases: with 60,001 ms left the cached token is used,
    // with exactly 60,000 it is already given up.
    std::vector<Case> cases {
        { "just_over_the_margin", 60'001, "at-cached", 0 },
        { "exactly_the_margin", 60'000, "at-new", 1 },
        { "already_expired", -5, "at-new", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthFixture f;
        sign_in(f, "at-cached", c.left_ms);
        serve_refresh(f, "rt-1", "at-new", "rt-2");
        EXPECT_EQ(*valid_token(f), MaybeToken(c.expected));
        // An explicit refresh also reuses a token that is still usable.
        EXPECT_EQ(*run(f.runtime, f.state.refresh_session()), MaybeToken(c.expected));
        // The explicit refresh adds nothing to the count: after a refresh, at-new has 3,600,000 ms
        // left, far above the margin.
        EXPECT_EQ(f.transport->count(kRefresh), c.refreshes);
    }
}

TEST(AuthSession, refused_refresh_deletes_the_entry_and_signs_out)
{
    // Both statuses mean that the service no longer accepts the refresh token, so the result is a
    // successful "no token", not an error the page would offer to retry.
    for (int status : { 401, 403 }) {
        SCOPED_TRACE(status);
        AuthFixture f;
        sign_in(f, "at-old", -1);
        f.transport->on(kRefresh, [status](const net::HttpRequest&) { return answer(status, error_body("Your session has ended.")); });

        auto token = valid_token(f);
        ASSERT_TRUE(token);
        EXPECT_EQ(*token, std::nullopt);
        EXPECT_EQ(f.stored_token(), std::nullopt);
        EXPECT_EQ(fetch_me(f), AuthStatus {});
        // Still one after the status call: with the entry gone there is nothing left to refresh
        // with.
        EXPECT_EQ(f.transport->count(kRefresh), 1);
    }
}

TEST(AuthSession, failed_refresh_keeps_the_session_and_tries_again_later)
{
    struct Case {
        const char* name;
        FakeTransport::Handler refresh;
        std::string text;
    };
    // The service's message is used when its error body can be read, and a general sentence when
    // it cannot. A 200 whose pair lacks fields is a failure as well, and must not overwrite the
    // good refresh token.
    std::vector<Case> cases {
        { "server_error", [](const net::HttpRequest&) { return answer(500, error_body("Something broke on our side.")); }, "Something broke on our side." },
        { "server_error_with_html", [](const net::HttpRequest&) { return answer(502, std::string("<html>Bad gateway</html>")); }, "Something went wrong. Try again." },
        { "no_network", [](const net::HttpRequest&) { return unreachable(); }, "Connection lost. Check your network and try again." },
        { "unreadable_pair", [](const net::HttpRequest&) { return answer(200, std::string(R"({"accessToken":"a"})")); }, "The server returned an unexpected answer." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthFixture f;
        sign_in(f, "at-old", -1);
        f.transport->on(kRefresh, c.refresh);

        auto token = valid_token(f);
        ASSERT_FALSE(token);
        EXPECT_EQ(auth::auth_error_message(token.error()), c.text);
        // The failure says nothing about the refresh token itself, so it stays for the next
        // attempt.
        EXPECT_EQ(f.stored_token(), "rt-1");

        // Only the handler changes. The same rt-1 then brings a new token without another sign-in.
        serve_refresh(f, "rt-1", "at-new", "rt-2");
        EXPECT_EQ(*valid_token(f), MaybeToken("at-new"));
    }
}

TEST(AuthSession, fetch_me_falls_back_to_what_is_known_locally)
{
    AuthFixture f;
    // No stored token: signed out, and the service is not asked.
    EXPECT_EQ(fetch_me(f), AuthStatus {});
    EXPECT_TRUE(f.transport->requests().empty());

    // A stored token but no network, and no earlier success this run.
    f.store_token("rt-1");
    f.transport->on(kRefresh, [](const net::HttpRequest&) { return unreachable(); });
    // The stored token is enough to report signed in, but nothing is known yet about who the user
    // is.
    EXPECT_EQ(fetch_me(f), (AuthStatus { .signed_in = true }));

    // After a success, the same failure answers the user and me seen then, without a token.
    serve_refresh(f, "rt-1", "at-1", "rt-2");
    serve_me(f);
    // Takes two requests: rt-1 is traded for at-1, then the account is asked for with at-1.
    auto online = fetch_me(f);
    ASSERT_TRUE(online.user);
    EXPECT_EQ(online.user->id, "u1");
    EXPECT_EQ(online.access_token, "at-1");
    EXPECT_EQ(online.me, me_answer("u1", "u1@tarvello.test"));

    f.transport->on(kMe, [](const net::HttpRequest&) { return unreachable(); });
    auto offline = fetch_me(f);
    // The token is left out even though at-1 has most of its hour left, so a status with no token
    // does not mean signed out.
    EXPECT_EQ(offline, (AuthStatus { .signed_in = true, .user = online.user, .me = online.me, .access_token = std::nullopt }));
}

TEST(AuthSession, me_refused_or_unreadable_does_not_end_the_session)
{
    struct Case {
        const char* name;
        FakeTransport::Handler me;
    };
    std::vector<Case> cases {
        { "refused", [](const net::HttpRequest&) { return answer(401, error_body("Your session has expired.")); } },
        { "not_json", [](const net::HttpRequest&) { return answer(200, std::string("<html></html>")); } },
        { "no_user", [](const net::HttpRequest&) { return answer(200, Json { { "onboardedAt", nullptr } }); } },
    };
    // The access token has an hour left, so the account request is the one thing that fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthFixture f;
        sign_in(f, "at-1", 3'600'000);
        f.transport->on(kMe, c.me);
        // Signed in, with neither user nor token: the same status as when the network is down and
        // nothing was learned before.
        EXPECT_EQ(fetch_me(f), (AuthStatus { .signed_in = true }));
        EXPECT_EQ(f.stored_token(), "rt-1");
        // Even a 401 from this endpoint leaves the access token in use; a refused refresh is what
        // ends a session.
        EXPECT_EQ(*valid_token(f), MaybeToken("at-1"));
    }
}

TEST(AuthSession, a_new_sign_in_forgets_the_previous_user_but_a_refresh_keeps_it)
{
    AuthFixture f;
    sign_in(f, "at-1", 3'600'000);
    serve_me(f, "previous");
    ASSERT_TRUE(fetch_me(f).user);
    // From here on the account endpoint is cut off, so any user in a status comes from memory.
    f.transport->on(kMe, [](const net::HttpRequest&) { return unreachable(); });

    // Marked as a refresh, the new pair belongs to the same person, and the remembered user stays
    // valid.
    sign_in(f, "at-2", 3'600'000, "rt-2", SessionSource::Refresh);
    EXPECT_EQ(fetch_me(f).user->id, "previous");

    // A sign-in may be another person. Keeping the old user would show one account's name on
    // another's session.
    sign_in(f, "at-3", 3'600'000, "rt-3", SessionSource::SignIn);
    auto status = fetch_me(f);
    EXPECT_TRUE(status.signed_in);
    EXPECT_EQ(status.user, std::nullopt);
    EXPECT_EQ(status.me, std::nullopt);
}

std::optional<std::pair<std::string, std::string>> account_token(AuthFixture& f)
{
    auto account = run(f.runtime, f.state.account_token());
    if (!account)
        return std::nullopt;
    // Flattened to a pair so that the tests can compare token and account in one expression.
    return std::pair { account->access_token, account->account_id };
}

TEST(AuthSession, a_token_belongs_to_the_account_the_service_named_for_it)
{
    using Account = std::optional<std::pair<std::string, std::string>>;
    AuthFixture f;
    EXPECT_EQ(account_token(f), Account {});
    // Names the account after the token that asks: "Bearer at-1" gives "u-1".
    f.transport->on(kMe, [](const net::HttpRequest& request) {
        auto bearer = find_header(request.headers, "authorization").value_or("");
        return answer(200, me_answer("u-" + bearer.substr(std::string("Bearer at-").size()), "a@tarvello.test"));
    });
    sign_in(f, "at-1", 3'600'000);
    EXPECT_EQ(account_token(f), (Account { { "at-1", "u-1" } }));
    // Known from then on, through a refresh of the same session too; a sign-in asks again.
    EXPECT_EQ(account_token(f), (Account { { "at-1", "u-1" } }));
    sign_in(f, "at-1b", 3'600'000, "rt-1b", SessionSource::Refresh);
    // The handler would have answered "u-1b" for this token, so "u-1" shows that the account was
    // remembered across the refresh and not asked for again.
    EXPECT_EQ(account_token(f), (Account { { "at-1b", "u-1" } }));
    EXPECT_EQ(f.transport->count(kMe), 1);
    sign_in(f, "at-2", 3'600'000, "rt-2");
    EXPECT_EQ(account_token(f), (Account { { "at-2", "u-2" } }));
    EXPECT_EQ(f.transport->count(kMe), 2);
    // Without the service's word there is no account to keep anything for.
    sign_in(f, "at-3", 3'600'000, "rt-3");
    f.transport->on(kMe, [](const net::HttpRequest&) { return answer(500, error_body("Oops.")); });
    // The access token is good, but it is not handed out without an account id, so nothing can be
    // filed under the wrong account.
    EXPECT_EQ(account_token(f), Account {});
}

TEST(AuthSession, an_answer_about_the_previous_session_is_not_kept_for_the_next)
{
    AuthFixture f;
    sign_in(f, "at-1", 3'600'000);
    std::promise<void> asked;
    std::promise<void> signed_in_again;
    // Shared because the transport copies the handler for a request, and a plain future cannot be
    // copied.
    auto go_on = signed_in_again.get_future().share();
    f.transport->on(kMe, [&asked, go_on](const net::HttpRequest& request) {
        if (find_header(request.headers, "authorization") == "Bearer at-1") {
            // A promise can be set once, so the account may be asked for with at-1 a single time
            // in this test.
            asked.set_value();
            // Holds the answer back until the second sign-in is done. It blocks the thread it runs
            // on, so that sign-in needs another one, and the time limit lets a broken test fail
            // instead of hang.
            go_on.wait_for(kPatience);
            return answer(200, me_answer("u1", "a@tarvello.test"));
        }
        return answer(200, me_answer("u2", "b@tarvello.test"));
    });
    // The first account's status is asked for; another account signs in before the answer.
    auto status = start(f.runtime, f.state.fetch_me());
    // Waiting for the handler to be entered fixes the order: the question is sent with at-1 before
    // the session changes.
    ASSERT_EQ(asked.get_future().wait_for(kPatience), std::future_status::ready) << "the service was not asked who signed in";
    sign_in(f, "at-2", 3'600'000, "rt-2");
    signed_in_again.set_value();
    ASSERT_EQ(status.wait_for(kPatience), std::future_status::ready) << "no status for the first account";
    // The caller still gets the answer to the question it asked, about the first account.
    EXPECT_EQ(status.get().user->id, "u1");

    auto account = run(f.runtime, f.state.account_token());
    ASSERT_TRUE(account);
    EXPECT_EQ(account->access_token, "at-2");
    // Had the late answer been remembered, at-2 would now be paired with u1. Instead the service
    // is asked again, with at-2.
    EXPECT_EQ(account->account_id, "u2");
}

TEST(AuthSession, credential_store_failures_on_saving)
{
    struct Case {
        const char* name;
        std::string code;
        std::optional<std::string> text; // nullopt: the session lasts for this run
    };
    // The code picks the outcome and the first half of the sentence; the store's own message
    // follows the colon. The missing service alone is not an error, since the session can live in
    // memory.
    std::vector<Case> cases {
        { "write_refused", "write_refused", "Could not save your session: the keyring said no" },
        { "keyring_locked", std::string(platform::kCredentialStoreLocked), "Credential store unavailable: the keyring said no" },
        { "no_secret_service", std::string(platform::kNoSecretService), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthFixture f(std::make_shared<RefusingStore>(c.code));
        auth::TokenPair pair { "at-new", "rt-new", f.now_ms + 3'600'000 };
        auto saved = run(f.runtime, f.state.store_session(pair, SessionSource::SignIn));
        if (c.text) {
            ASSERT_FALSE(saved);
            EXPECT_EQ(auth::auth_error_message(saved.error()), *c.text);
            // A pair that could not be saved is not used either: at-new is not handed out, and the
            // state answers signed out.
            EXPECT_EQ(*valid_token(f), std::nullopt);
        } else {
            ASSERT_TRUE(saved);
            // This store cannot be read back, so the token comes from memory.
            EXPECT_EQ(*valid_token(f), MaybeToken("at-new"));
        }
    }
}

TEST(AuthSession, without_a_secret_service_the_session_lasts_for_the_run_and_the_page_is_told_once)
{
    AuthFixture f(std::make_shared<RefusingStore>(std::string(platform::kNoSecretService)));
    int notices = 0;
    // Registered before the sign-in so that the first notice is counted.
    f.state.on_memory_only_session([&notices] { ++notices; });
    sign_in(f, "at-1", 3'600'000, "rt-1");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(f.state.credential_get(), "rt-1");

    // Past the access token's expiry the in-memory refresh token still refreshes, and the
    // rotated one replaces it; the page is not told again.
    serve_refresh(f, "rt-1", "at-2", "rt-2");
    // Moves the clock to the exact expiry of at-1. The refresh handler accepts rt-1 alone, so
    // getting at-2 shows that the remembered token was sent.
    f.now_ms += 3'600'000;
    EXPECT_EQ(*valid_token(f), MaybeToken("at-2"));
    EXPECT_EQ(f.state.credential_get(), "rt-2");
    EXPECT_EQ(notices, 1);

    // Signing out forgets it.
    run(f.runtime, f.state.clear_session());
    EXPECT_EQ(f.state.credential_get(), std::nullopt);
    EXPECT_EQ(*valid_token(f), std::nullopt);
}

TEST(AuthSession, refused_write_keeps_the_previous_access_token)
{
    // The test keeps its own pointer so that it can make writes fail after the first sign-in has
    // been saved.
    auto store = std::make_shared<platform::MemoryCredentialStore>();
    AuthFixture f(store);
    sign_in(f, "at-old", 3'600'000);
    store->fail_writes = true;
    auth::TokenPair pair { "at-new", "rt-new", f.now_ms + 3'600'000 };
    auto saved = run(f.runtime, f.state.store_session(pair, SessionSource::SignIn));
    ASSERT_FALSE(saved);
    EXPECT_TRUE(auth::auth_error_message(saved.error()).starts_with("Could not save your session: "));
    // The store has to accept the new pair before it replaces the one in memory. Otherwise at-new
    // would be in use while the store still held rt-1, and the next run would resume a different
    // session.
    EXPECT_EQ(*valid_token(f), MaybeToken("at-old"));
    EXPECT_EQ(f.stored_token(), "rt-1");
}

TEST(AuthSession, clear_session_without_an_entry_succeeds)
{
    AuthFixture f;
    // Nobody has signed in, so the first call already finds no entry; the second checks that
    // repeating it is harmless. An exception would come out of run().
    run(f.runtime, f.state.clear_session());
    run(f.runtime, f.state.clear_session());
    EXPECT_EQ(f.stored_token(), std::nullopt);
}

TEST(AuthSession, startup_status_is_computed_once)
{
    AuthFixture f;
    sign_in(f, "at-1", 3'600'000);
    serve_me(f);
    // Keeps the first computation busy long enough for the other callers to arrive during it.
    f.transport->delay = std::chrono::milliseconds(50);

    std::vector<std::future<AuthStatus>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(start(f.runtime, f.state.startup_status()));
    auto first = callers.front().get();
    EXPECT_TRUE(first.signed_in);
    // get() has emptied the first future, so valid() skips it here; calling get() on it again
    // would be an error.
    for (auto& caller : callers) {
        if (caller.valid())
            EXPECT_EQ(caller.get(), first);
    }
    // A sign-out in between changes nothing: the start-up status is never recomputed.
    run(f.runtime, f.state.clear_session());
    // Still reports signed in after the session is gone, so this status describes the start of the
    // run; fetch_me() gives the present state.
    EXPECT_EQ(run(f.runtime, f.state.startup_status()), first);
    EXPECT_EQ(f.transport->count(kMe), 1);
}

TEST(AuthSession, credential_entry_is_named_after_the_origin)
{
    struct Case {
        const char* name;
        const char* origin;
        const char* account;
        const char* kept_origin;
    };
    std::vector<Case> cases {
        { "release_origin", "https://tarvello.example", "refresh-token", "https://tarvello.example" },
        { "release_origin_with_slashes", "https://tarvello.example//", "refresh-token", "https://tarvello.example" },
        { "another_origin", "http://127.0.0.1:47831/", "refresh-token@http://127.0.0.1:47831", "http://127.0.0.1:47831" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built without the fixture, since the names are settled in the constructor and no request
        // is made.
        auth::AuthState state(c.origin, kAppId, std::make_shared<platform::MemoryCredentialStore>());
        EXPECT_EQ(state.credential_account(), c.account);
        EXPECT_EQ(state.service_origin(), c.kept_origin);
        EXPECT_EQ(state.credential_service(), kAppId);
    }
}

}
}
