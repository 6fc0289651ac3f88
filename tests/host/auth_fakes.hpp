/*
 * Lets the account code run unchanged while the test scripts its network, store and clock.
 * AuthFixture joins the fakes to an auth::AuthState; a test registers handlers with on(), runs
 * coroutines, and reads back what was sent with requests() or count(). start() returns at once,
 * for calls that should overlap, while run() blocks its thread until the result is there, so it
 * belongs on the test's thread and not inside a coroutine. The transport's lock covers its table
 * and its record but not the handlers, which must guard what they share.
 */
#pragma once

// Stand-ins for the account tests: an HTTP transport that answers from a table of handlers and
// records every request, a credential store that fails with a chosen kind of error, and a way to
// run one coroutine to its end on a runtime.

#include "auth/auth_state.hpp"
#include "net/http.hpp"
#include "platform/fake/memory_credential_store.hpp"
#include "shell/runtime.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/detached.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::testing {

// FakeTransport cuts this many characters off a URL to get the path, so requests must start with
// it. It has no trailing slash, which leaves the path its leading one.
inline constexpr const char* kOrigin = "http://127.0.0.1:47831";
inline constexpr const char* kAppId = "example.tarvello.desktop";

// Starts `task` on the runtime; the future carries its result.
template<typename T>
std::future<T> start(shell::Runtime& runtime, boost::asio::awaitable<T> task)
{
    auto done = std::make_shared<std::promise<T>>();
    auto future = done->get_future();
    // The captures live in the lambda, not in its coroutine frame, so the lambda itself goes to
    // co_spawn, which keeps it until the coroutine ends.
    auto body = [done, task = std::move(task)]() mutable -> boost::asio::awaitable<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                done->set_value();
            } else {
                done->set_value(co_await std::move(task));
            }
        } catch (...) {
            // With detached nobody would see an escaping exception; stored here, it is rethrown by
            // get() on the future.
            done->set_exception(std::current_exception());
        }
    };
    boost::asio::co_spawn(runtime.executor(), std::move(body), boost::asio::detached);
    return future;
}

template<typename T>
T run(shell::Runtime& runtime, boost::asio::awaitable<T> task)
{
    return start(runtime, std::move(task)).get();
}

// The content type says JSON whatever the body is, so an HTML page sent this way can be recognised
// by its text alone.
inline Result<net::HttpResponse> answer(int status, std::string body)
{
    return net::HttpResponse { status, { { "content-type", "application/json" } }, std::move(body), "127.0.0.1" };
}

// A bare string literal converts to either body type, so callers wrap raw text in std::string.
inline Result<net::HttpResponse> answer(int status, const Json& body)
{
    return answer(status, body.dump());
}

// A failure with no HTTP status at all, unlike answer(500, ...), which is a reply that arrived.
inline Result<net::HttpResponse> unreachable()
{
    return make_error("network", "connection refused");
}

// The expiry is a point in time in milliseconds, not a duration, so callers add the lifetime to
// the fixture's clock.
inline Json token_pair(const std::string& access, const std::string& refresh, std::int64_t expires_at_ms)
{
    return Json { { "accessToken", access }, { "refreshToken", refresh }, { "accessTokenExpiresAtMs", expires_at_ms } };
}

inline Json me_answer(const std::string& id, const std::string& email)
{
    return Json { { "user", { { "id", id }, { "email", email }, { "displayName", "Test " + id }, { "handle", id }, { "avatarUrl", nullptr },
                                { "role", "user" }, { "tier", "free" }, { "bannerUrl", nullptr } } },
        { "onboardedAt", "2024-01-01T00:00:00.000Z" }, { "preferences", { { "volume", 0.5 } } } };
}

// Answers each "METHOD /path" from its handler (404 when there is none) after `delay`.
class FakeTransport final : public net::HttpTransport {
public:
    using Handler = std::function<Result<net::HttpResponse>(const net::HttpRequest&)>;

    // Replaces an earlier handler for the same key. A request already past its lookup keeps the
    // copy it took.
    void on(const std::string& method_path, Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handlers[method_path] = std::move(handler);
    }

    boost::asio::awaitable<Result<net::HttpResponse>> send(net::HttpRequest request) override
    {
        // A GET of kOrigin + "/api/v1/me" becomes "GET /api/v1/me"; a query string would be part
        // of the key.
        auto key = request.method + " " + request.url.substr(std::string(kOrigin).size());
        Handler handler;
        {
            // The lock ends with this block, before the wait and the handler, so a slow handler
            // holds up no other request. Recording comes first, so count() includes requests still
            // being delayed.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            if (auto found = m_handlers.find(key); found != m_handlers.end())
                handler = found->second;
        }
        if (delay.load().count() > 0) {
            boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, delay.load());
            co_await timer.async_wait(boost::asio::use_awaitable);
        }
        if (!handler)
            co_return answer(404, Json { { "error", { { "code", "not_found" }, { "message", "No such endpoint." } } } });
        co_return handler(request);
    }

    std::vector<net::HttpRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    int count(const std::string& method_path) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        // The addition binds tighter than the comparison, so the whole key is built and compared,
        // and a match adds 1.
        for (const auto& request : m_requests)
            n += request.method + " " + request.url.substr(std::string(kOrigin).size()) == method_path;
        return n;
    }

    // Atomic because a test may set it while requests read it.
    std::atomic<std::chrono::milliseconds> delay { std::chrono::milliseconds(0) };

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_handlers;
    std::vector<net::HttpRequest> m_requests;
};

// A store whose writes fail with a chosen error code, as the Secret Service's do.
class RefusingStore final : public platform::CredentialStore {
public:
    explicit RefusingStore(std::string code)
        : m_code(std::move(code))
    {
    }
    // Reads fail as well, so a session that works over this store must be held in memory.
    Result<std::optional<std::string>> read(const std::string&, const std::string&) override { return make_error(m_code, "no entry"); }
    Result<void> write(const std::string&, const std::string&, const std::string&) override { return make_error(m_code, "the keyring said no"); }
    Result<void> erase(const std::string&, const std::string&) override { return {}; }

private:
    std::string m_code;
};

// An AuthState on fakes, with a clock the test moves.
struct AuthFixture {
    // Without an argument the fixture gets an empty in-memory store. The test and the AuthState
    // share one store and one transport, which is how a test sees what the state wrote.
    explicit AuthFixture(std::shared_ptr<platform::CredentialStore> credential_store = nullptr)
        : store(credential_store ? std::move(credential_store) : std::make_shared<platform::MemoryCredentialStore>())
        , transport(std::make_shared<FakeTransport>())
        , state(auth::AuthStateSetup {
              .service_origin = kOrigin,
              .credential_service = kAppId,
              .store = store,
              .transport = transport,
              .clock = [this] { return now_ms.load(); },
          })
    {
    }

    std::optional<std::string> stored_token()
    {
        // A failed read and a missing entry both come back as nullopt.
        auto stored = store->read(kAppId, state.credential_account());
        return stored ? *stored : std::nullopt;
    }

    // Writes past the AuthState, as if an earlier run had left the token: the state has no access
    // token to go with it.
    void store_token(const std::string& token) { (void)store->write(kAppId, state.credential_account(), token); }

    // Declared before state, whose clock reads it, and atomic because the test moves it while
    // coroutines may be reading.
    std::atomic<std::int64_t> now_ms { 1'700'000'000'000 };
    std::shared_ptr<platform::CredentialStore> store;
    std::shared_ptr<FakeTransport> transport;
    auth::AuthState state;
    // Declared last so that it is destroyed first, while the state and transport its coroutines
    // use still exist.
    shell::Runtime runtime { 4, 1 };
};

}
