#include "api/api_scheme.hpp"
#include "net/http_client.hpp"

#include "net_loopback_server.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace tarvello::api {
namespace {

using testing::CannedAnswer;
using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::run_on;

constexpr std::string_view kOrigin = "https://tarvello.example";
// Compared byte for byte, so spacing and key order count too.
constexpr std::string_view kNetworkErrorBody = R"({"error":{"code":"network_error","message":"Connection lost. Check your network and try again."}})";

// Takes the answer by value so that the coroutine's frame owns its own copy, whatever happens to
// the transport's `answer` afterwards.
boost::asio::awaitable<Result<net::HttpResponse>> answer_with(Result<net::HttpResponse> answer)
{
    co_return answer;
}

// Records what the proxy asks of the transport and answers as told.
class FakeTransport final : public net::HttpTransport {
public:
    // Not a coroutine itself: the request is recorded at the call, and the lock is released on
    // return instead of being held across a suspension. The answer is copied, so one preset serves
    // any number of requests.
    boost::asio::awaitable<Result<net::HttpResponse>> send(net::HttpRequest request) override
    {
        std::lock_guard lock(m_mutex);
        sent.push_back(std::move(request));
        return answer_with(answer);
    }

    std::vector<net::HttpRequest> sent;
    // A plain success, for tests that look only at the request; others replace it before calling
    // the proxy.
    Result<net::HttpResponse> answer { net::HttpResponse { 200, { { "content-type", "application/json" } }, "{}", "10.0.0.1" } };

private:
    std::mutex m_mutex;
};

// The headers that the refusal, preflight and transport-error answers begin with, in the order the
// proxy writes them. Tests append the specific ones with concat. The default is the page's own
// origin; a request without an Origin header gets "*" instead.
shell::Headers cors(std::string origin = "app://localhost")
{
    return {
        { "access-control-allow-origin", std::move(origin) },
        { "vary", "Origin" },
        { "access-control-expose-headers", "retry-after, x-request-id, x-tarvello-transport-error" },
    };
}

shell::Headers concat(shell::Headers a, const shell::Headers& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// GoogleTest builds a new fixture for each test, so `sent` starts empty and a changed `answer`
// does not leak into the next test.
struct ApiProxyTest : ::testing::Test {
    shell::SchemeResponse proxy(shell::SchemeRequest request)
    {
        // Waits for the coroutine's result, so a test can inspect `transport.sent` right after the
        // call.
        return run_on(runtime, proxy_api_request(transport, std::string(kOrigin), std::move(request)));
    }

    shell::Runtime runtime { 2, 1 };
    FakeTransport transport;
};

TEST_F(ApiProxyTest, ForwardsOnlyTheFourRequestHeadersWithTheirFirstValues)
{
    // Names come in mixed case and Accept comes twice. The proxy has to match names regardless of
    // case and keep the first value, "application/json", not "text/html". The page's User-Agent,
    // Cookie, Referer and Origin must not reach the service.
    auto response = proxy({ "POST", "api://localhost/api/v1/playlists?x=1",
        {
            { "Origin", "app://localhost" },
            { "X-Tarvello-Client", "tarvello-desktop/1.13.1" },
            { "Accept", "application/json" },
            { "Accept", "text/html" },
            { "User-Agent", "WebKit" },
            { "Cookie", "a=b" },
            { "Referer", "app://localhost/" },
            { "Content-Type", "application/json" },
            { "Authorization", "Bearer page-token" },
            // The page's mark of a change is for the host alone.
            { "X-Tarvello-Change", "1" },
        },
        R"({"name":"n"})" });
    ASSERT_EQ(transport.sent.size(), 1u);
    const auto& sent = transport.sent.front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "https://tarvello.example/api/v1/playlists?x=1");
    // Lower-case names in the proxy's fixed order, not the page's: authorization comes first here
    // although the page sent it near the end.
    shell::Headers expected {
        { "authorization", "Bearer page-token" },
        { "content-type", "application/json" },
        { "accept", "application/json" },
        { "x-tarvello-client", "tarvello-desktop/1.13.1" },
    };
    EXPECT_EQ(sent.headers, expected);
    EXPECT_EQ(sent.body, R"({"name":"n"})");
    EXPECT_EQ(sent.timeout, std::chrono::seconds(30));
    EXPECT_TRUE(sent.remember_address);
    EXPECT_EQ(response.status, 200);
}

TEST_F(ApiProxyTest, ReturnsTheStatusBodyAndOnlyTheFiveAnswerHeaders)
{
    // The five wanted headers are mixed with others and out of order, and cache-control is
    // doubled. The expected list below has its own fixed order and only the first cache-control
    // value, "no-store". Cookies, the redirect target and the encoding and length headers are
    // dropped.
    transport.answer = net::HttpResponse { 429,
        {
            { "x-request-id", "req-7" },
            { "set-cookie", "session=1" },
            { "cache-control", "no-store" },
            { "cache-control", "private" },
            { "location", "https://elsewhere.example/" },
            { "content-encoding", "gzip" },
            { "content-length", "12" },
            { "etag", "\"v1\"" },
            { "retry-after", "30" },
            { "content-type", "application/json" },
        },
        R"({"error":{}})", "10.0.0.1" };
    auto response = proxy({ "GET", "api://localhost/api/v1/library", { { "origin", "app://localhost" } }, "" });
    EXPECT_EQ(response.status, 429);
    EXPECT_EQ(response.body, R"({"error":{}})");
    EXPECT_EQ(response.headers, concat(cors(), {
                                                   { "content-type", "application/json" },
                                                   { "cache-control", "no-store" },
                                                   { "retry-after", "30" },
                                                   { "etag", "\"v1\"" },
                                                   { "x-request-id", "req-7" },
                                               }));
}

TEST_F(ApiProxyTest, PassesTheServicesOwn502WithoutTheTransportMark)
{
    transport.answer = net::HttpResponse { 502, { { "content-type", "text/plain" } }, "bad gateway", "10.0.0.1" };
    auto response = proxy({ "GET", "api://localhost/api/v1/library", {}, "" });
    EXPECT_EQ(response.status, 502);
    EXPECT_EQ(response.body, "bad gateway");
    // The status alone cannot tell a service's 502 from a failed connection, since both reach the
    // page as 502. Only this header separates them, so it must be absent here.
    EXPECT_EQ(shell::find_header(response.headers, "x-tarvello-transport-error"), std::nullopt);
}

TEST_F(ApiProxyTest, ATransportFailureGivesTheTransportErrorAnswer)
{
    // Both error codes must give the same answer: the page learns that the transport failed, not
    // how.
    for (const char* code : { "network", "timeout" }) {
        SCOPED_TRACE(code);
        transport.answer = make_error(code, "failed");
        auto response = proxy({ "GET", "api://localhost/api/v1/library", { { "origin", "app://localhost" } }, "" });
        EXPECT_EQ(response.status, 502);
        EXPECT_EQ(response.headers, concat(cors(), { { "x-tarvello-transport-error", "1" }, { "content-type", "application/json" } }));
        EXPECT_EQ(response.body, kNetworkErrorBody);
        // Pins the length separately, so that an edit to the expected text alone does not pass
        // unnoticed.
        EXPECT_EQ(response.body.size(), 97u);
    }
}

TEST_F(ApiProxyTest, AnswersPreflightsItselfForAnyPath)
{
    struct Case {
        const char* name;
        shell::Headers request_headers;
        std::string allow_origin;
        std::string allow_headers;
    };
    // The rows cover two independent choices. The allowed headers echo the request's list when
    // there is one and otherwise fall back to the default three. The allowed origin is "*" without
    // an Origin header and the page's own for a foreign one, which a browser will not accept as a
    // match for that foreign page.
    const Case cases[] = {
        { "page_with_default_headers", { { "origin", "app://localhost" } }, "app://localhost", "authorization, content-type, x-tarvello-client" },
        { "requested_headers_echoed", { { "origin", "app://localhost" }, { "access-control-request-headers", "x-custom, authorization" } }, "app://localhost", "x-custom, authorization" },
        { "no_origin", {}, "*", "authorization, content-type, x-tarvello-client" },
        { "foreign_origin_gets_the_page_origin", { { "origin", "https://evil.example" } }, "app://localhost", "authorization, content-type, x-tarvello-client" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The second path would be refused for a GET. Getting 204 for it shows that a preflight is
        // answered without judging the path.
        for (const char* uri : { "api://localhost/api/v1/library", "api://localhost/elsewhere/../x" }) {
            auto response = proxy({ "OPTIONS", uri, item.request_headers, "" });
            EXPECT_EQ(response.status, 204);
            EXPECT_EQ(response.body, "");
            EXPECT_EQ(response.headers, concat(cors(item.allow_origin), {
                                                                            { "access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE" },
                                                                            { "access-control-allow-headers", item.allow_headers },
                                                                            { "access-control-max-age", "86400" },
                                                                            { "access-control-allow-private-network", "true" },
                                                                        }));
        }
    }
    // Checked after the loops, so it covers all eight preflights.
    EXPECT_TRUE(transport.sent.empty());
}

TEST_F(ApiProxyTest, RefusesUnsafePathsWithoutContactingTheService)
{
    for (const char* uri : { "api://localhost/api", "api://localhost/api/v1/../admin", "api://localhost/api/%2e%2e/admin", "api://localhost/api/v1\\..\\x", "api://localhost/other" }) {
        SCOPED_TRACE(uri);
        auto response = proxy({ "GET", uri, {}, "" });
        EXPECT_EQ(response.status, 404);
        // These requests carry no Origin header, hence "*". The refusal still has the CORS
        // headers, which let a page script read the 404 instead of seeing a bare network failure.
        EXPECT_EQ(response.headers, cors("*"));
        EXPECT_EQ(response.body, "");
    }
    EXPECT_TRUE(transport.sent.empty());
}

// The whole road with the real client: a loopback service and a second origin to redirect to.
struct ApiProxyOverTheWire : ::testing::Test {
    // No fake here: each test builds its own client and servers, and shares only the runtime and
    // the address store the client writes to.
    shell::Runtime runtime { 2, 1 };
    net::PreferredAddress preferred;
};

// Fails every lookup, so a request that needed a name resolved would end as a network error
// instead of leaving the machine.
boost::asio::awaitable<Result<std::vector<net::IpAddress>>> no_lookup(std::string)
{
    co_return make_error("network", "no names in this test");
}

TEST_F(ApiProxyOverTheWire, ARedirectToAnotherOriginNeverCarriesTheToken)
{
    // Declared before `service`, whose handler refers to it for the redirect target. Locals are
    // destroyed in reverse order, so it also outlives that handler.
    LoopbackServer elsewhere([](const ReceivedRequest&) { return CannedAnswer { 200, { { "content-type", "application/json" } }, R"({"where":"elsewhere"})" }; });
    LoopbackServer service([&](const ReceivedRequest& request) {
        if (request.target.starts_with("/api/v1/moved"))
            return CannedAnswer { 307, { { "location", elsewhere.origin() + "/api/v1/landing" } }, "" };
        return CannedAnswer { 200, {}, "{}" };
    });
    net::HttpClientSettings settings;
    settings.transport.user_agent = "tarvello-desktop/1.15.4";
    // Only this test follows a redirect, so only here are the origins listed; the target's port is
    // not known until its server runs.
    settings.plain_redirect_origins = { service.origin(), elsewhere.origin() };
    net::HttpClient client(settings, no_lookup, preferred);

    for (const char* method : { "GET", "POST", "DELETE" }) {
        SCOPED_TRACE(method);
        auto response = run_on(runtime, proxy_api_request(client, service.origin(), { method, "api://localhost/api/v1/moved", { { "authorization", "Bearer page-token" }, { "content-type", "application/json" }, { "user-agent", "WebKit" } }, R"({"secret":"body"})" }));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, R"({"where":"elsewhere"})");
        // The servers keep their requests across the loop, so the last one belongs to the current
        // method.
        auto first = service.requests().back();
        EXPECT_EQ(shell::find_header(first.headers, "authorization"), "Bearer page-token");
        EXPECT_EQ(shell::find_header(first.headers, "user-agent"), "tarvello-desktop/1.15.4");
        auto landed = elsewhere.requests().back();
        // A 307 keeps the method, so a POST must land as a POST. The token, the content type and
        // the body stay behind because the target is another origin, and the landing request
        // arrives with an empty body.
        EXPECT_EQ(landed.method, method);
        EXPECT_EQ(shell::find_header(landed.headers, "authorization"), std::nullopt);
        EXPECT_EQ(shell::find_header(landed.headers, "content-type"), std::nullopt);
        EXPECT_EQ(landed.body, "");
    }
}

TEST_F(ApiProxyOverTheWire, ACutBodyGivesTheTransportErrorButTheAddressIsRemembered)
{
    LoopbackServer service([](const ReceivedRequest&) { return CannedAnswer { 200, { { "content-type", "application/json" } }, std::string(2048, ' '), {}, true }; });
    net::HttpClientSettings settings;
    settings.transport.user_agent = "tarvello-desktop/1.15.4";
    net::HttpClient client(settings, no_lookup, preferred);
    auto response = run_on(runtime, proxy_api_request(client, service.origin(), { "GET", "api://localhost/api/v1/library", {}, "" }));
    // The service had already answered 200, but a body that breaks off cannot be passed on as a
    // success. The page gets the same answer as for a failed connection.
    EXPECT_EQ(response.status, 502);
    EXPECT_EQ(shell::find_header(response.headers, "x-tarvello-transport-error"), "1");
    EXPECT_EQ(response.body, kNetworkErrorBody);
    // The address could be reached even though the body was cut, and that is enough for it to be
    // remembered.
    EXPECT_EQ(preferred.current(), boost::asio::ip::make_address("127.0.0.1"));
}

}
}
