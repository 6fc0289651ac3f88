/*
 * Runs the HTTP client against servers on loopback and checks both the answer it returns and the
 * requests the servers saw. An HttpClient is given settings, a host look-up under the test's
 * control and a PreferredAddress that it shares with the test, so the choice of address can be
 * steered and read back. run_on carries a single request to its end, while send_then is spawned
 * where several must be in flight at once. For the proxy test a forwarding server stands between
 * client and service, switched on through environment variables that hold for the whole process.
 */
#include "net/http_client.hpp"

#include "net_loopback_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>

#include <curl/curl.h>

namespace tarvello::net {
namespace {

using testing::CannedAnswer;
using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::run_on;

// Takes the list by value, so the coroutine's frame owns a copy that lasts until it has finished,
// whatever becomes of the look-up that called it.
boost::asio::awaitable<Result<std::vector<IpAddress>>> answer_with(std::vector<IpAddress> addresses)
{
    co_return addresses;
}

// A look-up that names these addresses for every host, so no name ever reaches a real resolver.
HostLookup lookup_answering(std::vector<std::string> texts)
{
    std::vector<IpAddress> addresses;
    // make_address throws on text that is no address, so a typing mistake fails the test at once.
    // With no texts the look-up succeeds with an empty list, and a request can then reach its
    // server only if it needs no look-up.
    for (const auto& text : texts)
        addresses.push_back(boost::asio::ip::make_address(text));
    return [addresses](std::string) { return answer_with(addresses); };
}

// The loopback servers speak plain http, and a redirect to plain http is followed only towards an
// origin in this list. Redirect tests therefore have to name their servers here.
HttpClientSettings test_settings(std::vector<std::string> plain_redirect_origins = {})
{
    HttpClientSettings settings;
    settings.transport.user_agent = "tarvello-desktop/1.15.4";
    settings.plain_redirect_origins = std::move(plain_redirect_origins);
    return settings;
}

// The type is given as JSON whatever the body holds; tests pass words such as "first" to see which
// server answered.
CannedAnswer ok(std::string body = "{}")
{
    return { 200, { { "content-type", "application/json" } }, std::move(body) };
}

// Coroutine lambdas keep their captures in the lambda object, which is gone by the time they
// resume; everything the task needs is handed over as arguments instead.
boost::asio::awaitable<void> send_then(HttpClient* client, HttpRequest request, std::function<void(bool)> done)
{
    auto answer = co_await client->send(std::move(request));
    // Runs in the task and not in the thread that spawned it, so whatever done touches has to be
    // atomic or otherwise synchronised. The client must outlive the task, which holds a bare
    // pointer to it.
    done(answer.has_value());
}

// Clients are made in the tests, because their settings and look-ups differ. As locals they are
// also destroyed before the runtime and the remembered address kept here.
struct ClientFixture : ::testing::Test {
    shell::Runtime runtime { 2, 1 };
    PreferredAddress preferred;
};

using HttpClientTest = ClientFixture;

TEST_F(HttpClientTest, SendsTheBodyRulesTheUserAgentAndTheEncodings)
{
    struct Case {
        const char* name;
        std::string method;
        std::string body;
        // Asks for the framing of a body, not for its content. A DELETE with an empty body must
        // still announce one of no bytes, whereas a GET drops even the text it was given.
        bool body_sent;
    };
    const Case cases[] = {
        { "get_with_a_body_sends_none", "GET", "ignored", false },
        { "delete_without_a_body_sends_an_empty_one", "DELETE", "", true },
        { "post_sends_its_body", "POST", R"({"a":1})", true },
        { "patch_sends_its_body", "PATCH", "x", true },
    };
    LoopbackServer server([](const ReceivedRequest&) { return ok(); });
    HttpClient client(test_settings(), lookup_answering({}), preferred);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto answer = run_on(runtime, client.send({ item.method, server.origin() + "/api/v1/x", {}, item.body }));
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
        // run_on returns only once the exchange is over, so the last request in the server's list
        // is the one just sent.
        auto received = server.requests().back();
        EXPECT_EQ(received.method, item.method);
        EXPECT_EQ(received.has_body_framing, item.body_sent);
        EXPECT_EQ(received.body, item.body_sent ? item.body : "");
        EXPECT_EQ(find_header(received.headers, "user-agent"), "tarvello-desktop/1.15.4");
        EXPECT_EQ(find_header(received.headers, "accept-encoding"), "gzip, br");
        // curl would call a body without a type a form; the service must see none.
        EXPECT_EQ(find_header(received.headers, "content-type"), std::nullopt);
        // For some uploads curl adds this header by itself and then waits for the server's
        // go-ahead before it sends the body.
        EXPECT_EQ(find_header(received.headers, "expect"), std::nullopt);
    }
}

TEST_F(HttpClientTest, ReturnsEveryHeaderOfTheAnswerInOrder)
{
    LoopbackServer server([](const ReceivedRequest&) {
        // The same header comes twice with different spelling. Names are expected in lower case,
        // but the two values stay separate and in order, not joined or replaced.
        return CannedAnswer { 503, { { "Cache-Control", "no-store" }, { "cache-control", "private" }, { "Set-Cookie", "a=b" } }, "down" };
    });
    HttpClient client(test_settings(), lookup_answering({}), preferred);
    auto answer = run_on(runtime, client.send({ "GET", server.origin() + "/api/v1/x" }));
    ASSERT_TRUE(answer.has_value());
    // An error status is still an answer: the result holds a value, and judging the 503 is left to
    // the caller.
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->body, "down");
    EXPECT_EQ(answer->remote_address, "127.0.0.1");
    // The server adds the content-length itself, 4 for the bytes of "down", so it comes last.
    Headers expected { { "cache-control", "no-store" }, { "cache-control", "private" }, { "set-cookie", "a=b" }, { "content-length", "4" } };
    EXPECT_EQ(answer->headers, expected);
}

TEST_F(HttpClientTest, FollowsRedirectsWithoutCarryingTheTokenAway)
{
    LoopbackServer elsewhere([](const ReceivedRequest&) { return ok("elsewhere"); });
    // Read by the service's handler through references, so one server can play all cases. They are
    // changed only between requests, while no handler is using them. The target is filled in
    // later, because the ports are known only once both servers run.
    std::string target;
    int status = 307;
    LoopbackServer service([&](const ReceivedRequest& request) {
        if (request.target == "/api/v1/start")
            return CannedAnswer { status, { { "location", target } }, "" };
        return ok("service");
    });
    // Both origins are allowed as plain-http targets, so what differs between the cases comes from
    // the change of origin and the status alone.
    HttpClient client(test_settings({ service.origin(), elsewhere.origin() }), lookup_answering({}), preferred);

    struct Case {
        const char* name;
        int status;
        bool other_origin;
        std::string method_seen;
        bool token_seen;
        std::string body_seen;
    };
    // Two rules meet here. The status decides the method: 307 and 308 keep POST, while 302 after a
    // POST and 303 turn it into a GET without a body. The origin decides what travels along:
    // leaving it drops the token and the body. So a 307 to the other server arrives as a POST with
    // nothing in it, while a 303 at home is a GET that still has its token.
    const Case cases[] = {
        { "same_origin_307_keeps_everything", 307, false, "POST", true, "payload" },
        { "other_origin_307_drops_token_and_body", 307, true, "POST", false, "" },
        { "other_origin_308_drops_token_and_body", 308, true, "POST", false, "" },
        { "other_origin_302_after_post_becomes_get", 302, true, "GET", false, "" },
        { "same_origin_303_becomes_get_and_keeps_token", 303, false, "GET", true, "" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        status = item.status;
        target = (item.other_origin ? elsewhere.origin() : service.origin()) + "/api/v1/landing";
        HttpRequest request { "POST", service.origin() + "/api/v1/start", { { "authorization", "Bearer secret-token" }, { "content-type", "application/json" } }, "payload" };
        auto answer = run_on(runtime, client.send(request));
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
        EXPECT_EQ(answer->body, item.other_origin ? "elsewhere" : "service");
        // On the same origin the service has by now seen both the start and the landing request;
        // the last one is the landing.
        auto landed = (item.other_origin ? elsewhere : service).requests().back();
        EXPECT_EQ(landed.target, "/api/v1/landing");
        EXPECT_EQ(landed.method, item.method_seen);
        EXPECT_EQ(find_header(landed.headers, "authorization").has_value(), item.token_seen);
        EXPECT_EQ(landed.body, item.body_seen);
    }
}

TEST_F(HttpClientTest, RefusesRedirectsItMustNotFollow)
{
    LoopbackServer elsewhere([](const ReceivedRequest&) { return ok("elsewhere"); });
    LoopbackServer service([&](const ReceivedRequest& request) {
        if (request.target == "/api/v1/to-plain-http")
            return CannedAnswer { 302, { { "location", elsewhere.origin() + "/x" } }, "" };
        // Always one more redirect: the client gives up after ten.
        return CannedAnswer { 302, { { "location", "/api/v1/loop" } }, "" };
    });
    // The service's own origin is allowed, so the loop can run, but elsewhere is left out and a
    // redirect to it has to be refused.
    HttpClient client(test_settings({ service.origin() }), lookup_answering({}), preferred);
    for (const char* path : { "/api/v1/to-plain-http", "/api/v1/loop" }) {
        SCOPED_TRACE(path);
        auto answer = run_on(runtime, client.send({ "GET", service.origin() + path, { { "authorization", "Bearer secret-token" } } }));
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error().code, "network");
    }
    // An error alone could also come after the request had been sent on. The empty list shows that
    // the other server, and with it the token, was never involved.
    EXPECT_TRUE(elsewhere.requests().empty());
    // One request for the refused redirect, then eleven for the loop: the first one plus the ten
    // redirects that are followed.
    EXPECT_EQ(service.requests().size(), 1u + 11u);
}

TEST_F(HttpClientTest, FailsAsTransportErrors)
{
    LoopbackServer server([](const ReceivedRequest& request) {
        if (request.target == "/slow")
            return CannedAnswer { 200, {}, "late", std::chrono::milliseconds(3000) };
        // The last field makes the server break off the answer after its headers, before the 4096
        // bytes are complete.
        return CannedAnswer { 200, {}, std::string(4096, 'x'), {}, true };
    });
    HttpClient client(test_settings(), lookup_answering({}), preferred);
    // Some other address is remembered beforehand, so that the change made by the cut-off answer
    // can be seen.
    preferred.remember(boost::asio::ip::make_address("10.9.9.9"));

    HttpRequest slow { "GET", server.origin() + "/slow" };
    // A tenth of the server's delay of 3000 ms, so the time-out comes well before the answer even
    // on a slow machine.
    slow.timeout = std::chrono::milliseconds(300);
    auto late = run_on(runtime, client.send(slow));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().code, "timeout");

    HttpRequest cut { "GET", server.origin() + "/cut" };
    cut.remember_address = true;
    auto broken = run_on(runtime, client.send(cut));
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().code, "network");
    // The headers had arrived: the server did answer, so its address is remembered all the same.
    EXPECT_EQ(preferred.current(), boost::asio::ip::make_address("127.0.0.1"));

    // Nothing listens on this port of loopback any more once the probe is gone.
    unsigned short closed_port = 0;
    {
        LoopbackServer probe([](const ReceivedRequest&) { return ok(); });
        closed_port = probe.port();
    }
    auto refused = run_on(runtime, client.send({ "GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/" }));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, "network");
}

TEST_F(HttpClientTest, ConnectsToTheRememberedAddressFirstAndRemembersTheOneThatAnswered)
{
    LoopbackServer first([](const ReceivedRequest&) { return ok("first"); }, "127.0.0.1");
    // A look-up gives addresses without ports, and the port comes from the URL. Both servers
    // therefore need the same port number, which works because they are bound to different
    // loopback addresses.
    LoopbackServer second([](const ReceivedRequest&) { return ok("second"); }, "127.0.0.2", first.port());
    HttpClient client(test_settings(), lookup_answering({ "127.0.0.1", "127.0.0.2" }), preferred);
    auto url = "http://api.tarvello.test:" + std::to_string(first.port()) + "/api/v1/x";

    // The look-up names the first server's address first, so an answer of "second" shows that the
    // remembered one was moved ahead.
    preferred.remember(boost::asio::ip::make_address("127.0.0.2"));
    HttpRequest request { "GET", url };
    request.remember_address = true;
    auto answer = run_on(runtime, client.send(request));
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(answer->body, "second");
    EXPECT_EQ(answer->remote_address, "127.0.0.2");
}

TEST_F(HttpClientTest, MovesToTheNextAddressWhenTheFirstRefuses)
{
    LoopbackServer only([](const ReceivedRequest&) { return ok("only"); }, "127.0.0.1");
    // 127.0.0.3 is loopback too, but nothing listens there on that port.
    HttpClient client(test_settings(), lookup_answering({ "127.0.0.3", "127.0.0.1" }), preferred);
    HttpRequest request { "GET", "http://api.tarvello.test:" + std::to_string(only.port()) + "/api/v1/x" };
    request.remember_address = true;
    auto answer = run_on(runtime, client.send(request));
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(answer->body, "only");
    // What is remembered is the address that answered, not the one tried first.
    EXPECT_EQ(preferred.current(), boost::asio::ip::make_address("127.0.0.1"));
    // Given the same look-up order and the same shared address, the resolver now puts the working
    // one in front, so a later request does not begin with the refusal again.
    PreferredAddressResolver resolver(lookup_answering({ "127.0.0.3", "127.0.0.1" }), preferred);
    auto next = run_on(runtime, resolver.resolve("api.tarvello.test"));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->front(), boost::asio::ip::make_address("127.0.0.1"));
}

TEST_F(HttpClientTest, ForgetsNothingWhenNotAskedToRemember)
{
    LoopbackServer server([](const ReceivedRequest&) { return ok(); });
    HttpClient client(test_settings(), lookup_answering({}), preferred);
    auto answer = run_on(runtime, client.send({ "GET", server.origin() + "/" }));
    ASSERT_TRUE(answer.has_value());
    // remember_address was left unset, so even a successful answer stores nothing.
    EXPECT_EQ(preferred.current(), std::nullopt);
}

TEST_F(HttpClientTest, RequestsInFlightShareConnections)
{
    // The delay makes the sixteen requests of a batch overlap. With instant answers they might
    // follow one another over a few connections and show little.
    LoopbackServer server([](const ReceivedRequest&) { return CannedAnswer { 200, {}, "{}", std::chrono::milliseconds(20) }; });
    HttpClient client(test_settings(), lookup_answering({}), preferred);
    // Starts count requests at once and blocks until the last has reported. The tasks refer to
    // locals of this call, so it must not return earlier.
    auto batch = [&](int count) {
        std::atomic<int> succeeded { 0 };
        std::promise<void> done;
        std::atomic<int> left { count };
        for (int i = 0; i < count; ++i) {
            runtime.spawn(send_then(&client, { "GET", server.origin() + "/api/v1/x" }, [&](bool ok) {
                if (ok)
                    ++succeeded;
                // Successes are counted before this, so the total is complete when left reaches 0.
                // One callback alone sees the 0, which matters because setting a promise twice
                // throws.
                if (--left == 0)
                    done.set_value();
            }));
        }
        done.get_future().wait();
        return succeeded.load();
    };
    EXPECT_EQ(batch(16), 16);
    EXPECT_EQ(batch(16), 16);
    EXPECT_EQ(batch(16), 16);
    // HTTP/1.1 needs one connection per request in flight, but later batches reuse them.
    EXPECT_LT(server.connections(), 24u);
}

TEST_F(HttpClientTest, NoTaskThreadWaitsForAnExchange)
{
    // Has one task thread in place of the fixture's two, so a blocked thread could not be hidden
    // by a second one.
    shell::Runtime single(1, 1);
    LoopbackServer server([](const ReceivedRequest& request) {
        return CannedAnswer { 200, {}, request.target, request.target == "/slow" ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(0) };
    });
    HttpClient client(test_settings(), lookup_answering({}), preferred);
    std::atomic<bool> slow_done { false };
    std::promise<void> slow_finished;
    single.spawn(send_then(&client, { "GET", server.origin() + "/slow" }, [&](bool) {
        slow_done = true;
        slow_finished.set_value();
    }));
    // With the only task thread held by the slow exchange this would not finish before it.
    auto fast = run_on(single, client.send({ "GET", server.origin() + "/fast" }));
    ASSERT_TRUE(fast.has_value());
    // Had the slow exchange kept the thread, the fast one could not have ended before the 1500 ms
    // were over, and the flag would be set by now.
    EXPECT_FALSE(slow_done.load());
    // The slow task still refers to the client and to locals of this test, so it has to finish
    // before they go.
    slow_finished.get_future().wait();
}

TEST(HttpProxyRules, curl_s_proxy_variables_and_their_exceptions_decide)
{
    struct Case {
        const char* name;
        const char* url;
        // Stands in for the environment, so the cases neither depend on the machine's own proxy
        // settings nor change them.
        std::map<std::string, std::string> env;
        bool proxied;
    };
    // Exceptions match whole names or whole parts of a name. "llo.test" is the end of
    // api.tarvello.test, but the character before it is an "e" and not a dot, so the proxy is
    // still used, whereas ".tarvello.test" matches. Blanks after a comma in the list are skipped.
    const Case cases[] = {
        { "nothing_set", "https://api.tarvello.test/x", {}, false },
        { "https_proxy", "https://api.tarvello.test/x", { { "https_proxy", "http://proxy:3128" } }, true },
        { "HTTPS_PROXY", "https://api.tarvello.test/x", { { "HTTPS_PROXY", "http://proxy:3128" } }, true },
        { "http_proxy_only_for_http", "https://api.tarvello.test/x", { { "http_proxy", "http://proxy:3128" } }, false },
        { "http_proxy", "http://api.tarvello.test/x", { { "http_proxy", "http://proxy:3128" } }, true },
        // curl ignores the upper-case form for plain http.
        { "HTTP_PROXY_ignored", "http://api.tarvello.test/x", { { "HTTP_PROXY", "http://proxy:3128" } }, false },
        { "all_proxy", "http://api.tarvello.test/x", { { "ALL_PROXY", "socks5h://proxy:1080" } }, true },
        { "empty_value", "https://api.tarvello.test/x", { { "https_proxy", "" } }, false },
        { "no_proxy_star", "https://api.tarvello.test/x", { { "https_proxy", "p:1" }, { "no_proxy", "*" } }, false },
        { "no_proxy_exact", "https://api.tarvello.test/x", { { "https_proxy", "p:1" }, { "no_proxy", "example.com, api.tarvello.test" } }, false },
        { "no_proxy_domain", "https://api.tarvello.test/x", { { "https_proxy", "p:1" }, { "NO_PROXY", ".tarvello.test" } }, false },
        { "no_proxy_suffix_only_at_a_dot", "https://api.tarvello.test/x", { { "https_proxy", "p:1" }, { "no_proxy", "llo.test" } }, true },
        { "no_proxy_other", "https://api.tarvello.test/x", { { "https_proxy", "p:1" }, { "no_proxy", "localhost,127.0.0.1" } }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = parse_url(c.url);
        ASSERT_TRUE(url);
        // Answers like getenv, with a null pointer for a variable that is not set. That keeps it
        // apart from one that is set but empty; neither leads to a proxy.
        auto env = [&](const char* name) -> const char* {
            auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(goes_through_proxy(*url, env), c.proxied);
    }
}

// Adopts the handle it is given.
struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Has the signature curl wants for a write callback. The data has no terminating zero, so its
// length is passed along, and returning any other count than size * count would make curl abort
// the transfer.
size_t collect(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A plain HTTP proxy on loopback, the only way to the service: it alone knows that the service's
// name means 127.0.0.1, and fetches what it is asked for from there.
class LoopbackProxy {
public:
    explicit LoopbackProxy(unsigned short service_port)
        : m_server([this, service_port](const ReceivedRequest& request) { return forward(request, service_port); })
    {
    }

    std::string url() const { return m_server.origin(); }
    // Hands out a copy made under the lock, because the server's handler may be adding to the list
    // at the same time.
    std::vector<std::string> targets() const
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

private:
    CannedAnswer forward(const ReceivedRequest& request, unsigned short service_port)
    {
        {
            // The lock covers just the note of the target and is released before the fetch, so a
            // reader of targets() does not wait for the network.
            std::lock_guard lock(m_mutex);
            m_targets.push_back(request.target);
        }
        // For plain http a proxy is sent the full URL as the target, not just the path, so the
        // service is recognised by scheme, name and port together.
        std::string prefix = "http://service.tarvello.test:" + std::to_string(service_port);
        if (!request.target.starts_with(prefix))
            return { 502, {}, "unknown host" };
        std::string body;
        std::unique_ptr<CURL, EasyCleanup> owned(curl_easy_init());
        CURL* easy = owned.get();
        // Only the name is exchanged for loopback. The rest, such as /api/v1/me, is carried over
        // as it came.
        std::string direct = "http://127.0.0.1:" + std::to_string(service_port) + request.target.substr(prefix.size());
        curl_easy_setopt(easy, CURLOPT_URL, direct.c_str());
        // While the test runs, http_proxy names this very proxy, and curl reads the environment
        // unless this option is set. Without it the fetch would come back here.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        // Must be a long, because curl writes the response code through a pointer to one. It
        // starts as 502, which is then the answer if the fetch fails.
        long status = 502;
        if (curl_easy_perform(easy) == CURLE_OK)
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return { static_cast<int>(status), { { "content-type", "application/json" } }, body };
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    // Declared last, so it is built after the lock and the list and destroyed before them. Its
    // handler uses both and may run for as long as the server exists.
    LoopbackServer m_server;
};

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : m_name(name)
    {
        // Copied into a string before setenv runs, because the pointer from getenv may not stay
        // valid after the variable has changed.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // An empty optional means the variable was not set before. It is then removed again, since
        // leaving it set to an empty value would be a different state.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Kept as a pointer without a copy, so the name has to outlive the object, as a string literal
    // does.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(HttpClientTest, ThroughAProxyTheProxyResolvesTheNameAndNoAddressIsRemembered)
{
    LoopbackServer service([](const ReceivedRequest& request) { return ok("{\"path\":\"" + request.target + "\"}"); });
    LoopbackProxy proxy(service.port());
    // Tells who resolved the name: it stays 0 while the proxy is used and becomes 1 once the
    // request goes direct.
    std::atomic<int> lookups { 0 };
    // Only the proxy can resolve the service's name here.
    HostLookup failing = [&lookups](std::string) -> boost::asio::awaitable<Result<std::vector<IpAddress>>> {
        ++lookups;
        co_return make_error("network", "the name is unknown here");
    };
    HttpClient client(test_settings(), failing, preferred);
    auto url = "http://service.tarvello.test:" + std::to_string(service.port()) + "/api/v1/me";
    HttpRequest request { "GET", url };
    request.remember_address = true;

    {
        // Set after the client was made, and it still takes effect, so the environment is
        // consulted per request and not once at construction.
        ScopedEnv http_proxy("http_proxy", proxy.url());
        auto answer = run_on(runtime, client.send(request));
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "{\"path\":\"/api/v1/me\"}");
        // The proxy saw one request with the full URL, so the name reached it unresolved.
        EXPECT_EQ(proxy.targets(), std::vector<std::string> { url });
        EXPECT_EQ(lookups.load(), 0);
        EXPECT_EQ(preferred.current(), std::nullopt) << "the proxy's address is not the service's";

        // An exception in no_proxy goes direct, through the host's own look-up.
        ScopedEnv no_proxy("no_proxy", "tarvello.test");
        // http_proxy is still set here, so the exception alone changes the route. It is written
        // without a leading dot and still covers service.tarvello.test. The direct request has to
        // fail, because the look-up does not know the name.
        auto direct = run_on(runtime, client.send(request));
        EXPECT_FALSE(direct.has_value());
        EXPECT_EQ(lookups.load(), 1);
    }
}

}
}
