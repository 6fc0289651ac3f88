#include "auth/commands.hpp"
#include "auth/oauth.hpp"
#include "auth/pkce.hpp"
#include "auth_fakes.hpp"
#include "deep_link/deep_link.hpp"
#include "fakes.hpp"

#include <gtest/gtest.h>

#include <thread>
#include "patience.hpp"

namespace tarvello::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kExchange = "POST /api/v1/auth/oauth/exchange";
constexpr const char* kMe = "GET /api/v1/me";

std::string authorize_route(const std::string& provider)
{
    return "POST /api/v1/auth/oauth/" + provider + "/authorize";
}

Json error_body(const std::string& message)
{
    return Json { { "error", { { "code", "refused" }, { "message", message } } } };
}

// The service's side of browser sign-in: each authorisation gets a state "state-N" and the
// code "code-N"; the exchange succeeds only for a verifier whose challenge came with it.
struct IdentityService {
    explicit IdentityService(AuthFixture& fixture)
        : f(fixture)
    {
        for (const char* provider : { "google", "github", "discord" }) {
            f.transport->on(authorize_route(provider), [this](const net::HttpRequest& request) {
                std::lock_guard lock(mutex);
                auto n = std::to_string(challenges.size() + 1);
                challenges["code-" + n] = Json::parse(request.body).at("codeChallenge").get<std::string>();
                return answer(200, Json { { "authorizeUrl", "https://idp.example/authorize?state=state-" + n }, { "state", "state-" + n } });
            });
        }
        f.transport->on(kExchange, [this](const net::HttpRequest& request) {
            auto body = Json::parse(request.body);
            std::lock_guard lock(mutex);
            auto expected = challenges.find(body.at("code").get<std::string>());
            if (expected == challenges.end() || auth::pkce_challenge(body.at("codeVerifier").get<std::string>()) != expected->second)
                return answer(400, error_body("That sign-in code is not valid."));
            return answer(200, token_pair("at-oauth", "rt-oauth", f.now_ms + 3'600'000));
        });
        f.transport->on(kMe, [](const net::HttpRequest&) { return answer(200, me_answer("u1", "listener@tarvello.test")); });
    }

    AuthFixture& f;
    std::mutex mutex;
    std::map<std::string, std::string> challenges;
};

class BrowserSignIn : public ::testing::Test, public AuthFixture {
protected:
    BrowserSignIn()
    {
        window = app.add_window("main");
        app.manage(std::shared_ptr<auth::AuthState>(&state, [](auth::AuthState*) {}));
    }

    std::future<Result<Json>> start_sign_in(std::string provider = "google", std::chrono::milliseconds wait = 10s)
    {
        auth::BrowserSignInOptions options;
        options.wait = wait;
        return start(runtime, auth::browser_sign_in(app, state, std::move(provider), std::move(options)));
    }

    std::optional<std::string> pending_state()
    {
        auto read = [](auth::PendingSignInSlot& slot) -> boost::asio::awaitable<std::optional<std::string>> {
            auto guard = co_await slot.lock.lock();
            co_return slot.pending ? std::optional(slot.pending->state) : std::nullopt;
        };
        return run(runtime, read(state.pending_sign_in()));
    }

    // The state of the sign-in that waits, once it is no longer `previous`.
    std::string wait_for_pending(std::optional<std::string> previous = std::nullopt)
    {
        for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;) {
            if (auto waiting = pending_state(); waiting && waiting != previous)
                return *waiting;
            std::this_thread::sleep_for(5ms);
        }
        ADD_FAILURE() << "no sign-in became pending";
        return {};
    }

    void callback(const std::string& query)
    {
        auto link = parse_url("tarvello://auth/callback?" + query);
        ASSERT_TRUE(link);
        run(runtime, deep_link::handle_sign_in_callback(app, *link));
    }

    bool brought_forward() const { return std::find(window->calls.begin(), window->calls.end(), "set_focus") != window->calls.end(); }

    static std::string rejection(std::future<Result<Json>>& outcome)
    {
        auto result = outcome.get();
        return result ? "resolved" : result.error().message;
    }

    FakeApp app;
    std::shared_ptr<FakeWindow> window;
    IdentityService service { *this };
};

TEST_F(BrowserSignIn, ACallbackWithCodeAndStateSignsInWithTheVerifierTheServiceChecked)
{
    auto outcome = start_sign_in("github");
    auto waiting = wait_for_pending();
    callback("code=code-1&state=" + waiting);

    auto result = outcome.get();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->at("signedIn"), true);
    EXPECT_EQ(result->at("user").at("id"), "u1");
    EXPECT_EQ(result->at("accessToken"), "at-oauth");
    EXPECT_EQ(stored_token(), "rt-oauth");
    EXPECT_EQ(app.opener_double.opened, std::vector<std::string> { "https://idp.example/authorize?state=state-1" });
    EXPECT_TRUE(brought_forward());
    EXPECT_FALSE(pending_state());
}

TEST_F(BrowserSignIn, OnlyTheThreeProvidersAreOfferedAndNothingIsSentForOthers)
{
    for (const char* provider : { "Google", "GITHUB", "apple", "", "google ", "discord/../google" }) {
        SCOPED_TRACE(provider);
        auto outcome = start_sign_in(provider);
        EXPECT_EQ(rejection(outcome), "That sign-in method is not available.");
    }
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(BrowserSignIn, TheCallbackQueryDecidesTheOutcome)
{
    struct Case {
        const char* name;
        // "{S}" stands for the waiting state.
        std::string query;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { "code_and_state", "code=code-{N}&state={S}", "resolved" },
        { "last_state_counts", "state=other&code=code-{N}&state={S}", "resolved" },
        { "last_code_counts", "code=stale&state={S}&code=code-{N}", "resolved" },
        { "code_wins_over_error", "error=unauthenticated&code=code-{N}&state={S}", "resolved" },
        { "user_gave_up", "error=unauthenticated&state={S}", "Sign in was not completed." },
        { "other_error", "error=access_denied&state={S}", "Sign in failed." },
        { "no_code_no_error", "state={S}", "Sign in failed." },
        { "encoded_state", "code=code-{N}&state=%73tate-{N}", "resolved" },
        { "unknown_code", "code=forged&state={S}", "That sign-in code is not valid." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->calls.clear();
        auto outcome = start_sign_in();
        auto waiting = wait_for_pending();
        auto n = waiting.substr(std::string("state-").size());
        auto query = c.query;
        for (auto [from, to] : { std::pair<std::string, std::string> { "{S}", waiting }, { "{N}", n } })
            for (auto at = query.find(from); at != std::string::npos; at = query.find(from))
                query.replace(at, from.size(), to);
        callback(query);
        EXPECT_EQ(rejection(outcome), c.expected);
        EXPECT_TRUE(brought_forward());
        EXPECT_FALSE(pending_state());
    }
}

TEST_F(BrowserSignIn, ALinkWithoutTheWaitingStateIsIgnoredAndTheRightOneStillCounts)
{
    auto outcome = start_sign_in();
    auto waiting = wait_for_pending();
    for (const char* query : { "code=code-1", "code=code-1&state=state-2", "code=code-1&state=", "code=code-1&state=STATE-1",
             "code=code-1&state=state-1&state=state-9", "code=code-1&state=state-1x" })
        callback(query);
    EXPECT_EQ(outcome.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(pending_state(), waiting);
    EXPECT_FALSE(brought_forward());

    callback("code=code-1&state=" + waiting);
    EXPECT_EQ(rejection(outcome), "resolved");
}

TEST_F(BrowserSignIn, ACallbackWhileNothingWaitsDoesNothing)
{
    callback("code=code-1&state=state-1");
    EXPECT_TRUE(window->calls.empty());
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(BrowserSignIn, NoCallbackInTimeEndsTheWaitAndALateLinkIsIgnored)
{
    auto outcome = start_sign_in("discord", 30ms);
    EXPECT_EQ(rejection(outcome), "Sign in timed out.");
    EXPECT_FALSE(pending_state());

    callback("code=code-1&state=state-1");
    EXPECT_FALSE(brought_forward());
    EXPECT_EQ(transport->count(kExchange), 0);
}

TEST_F(BrowserSignIn, ASignInByEmailEndsTheWaitingOneQuietlyAndItsLateLinkIsIgnored)
{
    transport->on("POST /api/v1/auth/login", [this](const net::HttpRequest&) { return answer(200, token_pair("at-mail", "rt-mail", now_ms + 3'600'000)); });
    auto browser = start_sign_in("google", 10min);
    auto waiting = wait_for_pending();

    auto mail = run(runtime, auth::auth_login(state, "listener@tarvello.test", "secret"));
    ASSERT_TRUE(mail) << mail.error().message;
    ASSERT_EQ(browser.wait_for(kPatience), std::future_status::ready) << "the browser sign-in still waits";
    auto result = browser.get();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->at("signedIn"), true);
    EXPECT_EQ(result->at("accessToken"), "at-mail");
    EXPECT_FALSE(pending_state());

    callback("code=code-1&state=" + waiting);
    EXPECT_FALSE(brought_forward());
    EXPECT_EQ(transport->count(kExchange), 0);
    EXPECT_EQ(stored_token(), "rt-mail");
}

TEST_F(BrowserSignIn, ASecondSignInCancelsTheFirstAndOnlyItsStateCounts)
{
    auto first = start_sign_in();
    auto first_state = wait_for_pending();
    auto second = start_sign_in("github");
    auto second_state = wait_for_pending(first_state);
    EXPECT_EQ(rejection(first), "Sign in was cancelled.");

    callback("code=code-1&state=" + first_state);
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    callback("code=code-2&state=" + second_state);
    EXPECT_EQ(rejection(second), "resolved");
}

TEST_F(BrowserSignIn, ABrowserThatCannotOpenLeavesTheSignInForItsCallbackButNoSession)
{
    app.opener_double.succeeds = false;
    auto outcome = start_sign_in();
    EXPECT_EQ(rejection(outcome), "Could not open your browser.");
    auto waiting = pending_state();
    ASSERT_TRUE(waiting);

    callback("code=code-1&state=" + *waiting);
    EXPECT_TRUE(brought_forward());
    EXPECT_FALSE(pending_state());
    EXPECT_EQ(transport->count(kExchange), 0);
    EXPECT_FALSE(stored_token());
}

TEST_F(BrowserSignIn, ServiceFailuresRejectWithTheirTextAndStoreNothing)
{
    transport->on(authorize_route("google"), [](const net::HttpRequest&) { return answer(503, error_body("Sign in with Google is down.")); });
    auto refused = start_sign_in("google");
    EXPECT_EQ(rejection(refused), "Sign in with Google is down.");
    EXPECT_FALSE(pending_state());

    transport->on(kExchange, [](const net::HttpRequest&) { return answer(400, error_body("That code has expired.")); });
    auto outcome = start_sign_in("github");
    callback("code=code-1&state=" + wait_for_pending());
    EXPECT_EQ(rejection(outcome), "That code has expired.");
    EXPECT_FALSE(stored_token());
}

TEST_F(BrowserSignIn, AnAuthorisationAnswerTheBrowserMustNotBeSentToLeavesNothingPending)
{
    const std::vector<std::pair<std::string, std::string>> answers = {
        { "http://idp.example/authorize", "s" },
        { "javascript:alert(1)", "s" },
        { "file:///etc/passwd", "s" },
        { "tarvello://auth/callback?code=x&state=s", "s" },
        { "https://user:secret@idp.example/authorize", "s" },
        { "https://idp.example\\@evil.example/", "s" },
        { " https://idp.example/authorize", "s" },
        { "/authorize", "s" },
        { "https://idp.example/authorize", "" },
    };
    // A sign-in that already waits is not cancelled by a refused answer.
    auto earlier = start_sign_in("github");
    auto earlier_state = wait_for_pending();
    for (const auto& [url, sign_in_state] : answers) {
        SCOPED_TRACE(url + " / " + sign_in_state);
        transport->on(authorize_route("google"), [url = url, sign_in_state = sign_in_state](const net::HttpRequest&) {
            return answer(200, Json { { "authorizeUrl", url }, { "state", sign_in_state } });
        });
        auto outcome = start_sign_in("google");
        EXPECT_EQ(rejection(outcome), "The server returned an unexpected answer.");
        EXPECT_EQ(pending_state(), earlier_state);
    }
    EXPECT_EQ(earlier.wait_for(0ms), std::future_status::timeout);
    callback("code=code-1&state=" + earlier_state);
    EXPECT_EQ(rejection(earlier), "resolved");
    EXPECT_EQ(app.opener_double.opened.size(), 1u);
}

TEST(AuthorizeUrl, OnlyHttpsOrTheAllowedPlainOriginMayBeOpened)
{
    const std::string test_service = "http://127.0.0.1:47831";
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const auto& c : std::vector<Case> {
             { "https://accounts.idp.example/o/oauth2/auth?client_id=x&state=y", true },
             { "HTTPS://IDP.EXAMPLE/", true },
             { "http://127.0.0.1:47831/oauth/google/authorize?state=s", true },
             { "http://127.0.0.1:47832/oauth/google/authorize", false },
             { "http://localhost:47831/oauth/google/authorize", false },
             { "http://127.0.0.1/", false },
             { "https://:443/", false },
             { "https://@idp.example/", true },
             { "https://u@idp.example/", false },
             { "mailto:someone@idp.example", false },
             { "https://idp.example/a b", false },
             { "https://idp.example/\x7f", false },
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(auth::may_open_authorize_url(c.url, test_service), c.allowed);
    }
    EXPECT_FALSE(auth::may_open_authorize_url("http://127.0.0.1:47831/oauth", ""));
}

}
}
