/*
 * Keeps the session: an access token and user data in memory, and a refresh token in the
 * credential store or, without a secret service, in memory. valid_access_token returns the cached
 * token or lets refresh_session fetch and save a new pair; fetch_me and account_token look up the
 * user with that token. m_session is guarded by m_session_lock and the memory token by
 * m_memory_mutex. Where locks nest, the order is startup, refresh, session, then m_memory_mutex,
 * and none may be taken twice by one caller.
 */
#include "auth/auth_state.hpp"

#include "auth/requests.hpp"

#include <chrono>

namespace tarvello::auth {

namespace {

// The release build's origin keeps the plain account name; a build aimed at another service
// keeps its token in an entry of its own so the two never overwrite each other.
constexpr std::string_view kReleaseServiceOrigin = "https://tarvello.example";
constexpr std::string_view kRefreshTokenAccount = "refresh-token";
constexpr std::int64_t kExpiryMarginMs = 60000;
constexpr std::string_view kRefreshPath = "/api/v1/auth/refresh";

// Built outside the coroutine: g++ 12 rejects string literals in initialiser lists inside one.
Json refresh_body(const std::string& refresh_token)
{
    return Json { { "refreshToken", refresh_token } };
}

// Makes origins that differ only in trailing slashes equal, so they lead to the same credential
// account.
std::string without_trailing_slashes(std::string origin)
{
    while (!origin.empty() && origin.back() == '/')
        origin.pop_back();
    return origin;
}

std::string credential_account_for(const std::string& origin)
{
    if (origin == kReleaseServiceOrigin)
        return std::string(kRefreshTokenAccount);
    return std::string(kRefreshTokenAccount) + "@" + origin;
}

std::int64_t wall_clock_ms()
{
    // A clock set before the epoch gives a negative count, which is reported as 0.
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}

AuthState::AuthState(std::string service_origin, std::string credential_service, std::shared_ptr<platform::CredentialStore> store)
    : AuthState(AuthStateSetup {
        .service_origin = std::move(service_origin),
        .credential_service = std::move(credential_service),
        .store = std::move(store),
        .transport = {},
        .clock = {},
    })
{
}

// The account is derived from m_service_origin after its slashes are cut, so that member must be
// declared before m_credential_account. An empty clock falls back to the wall clock; an empty
// transport is resolved later, in http().
AuthState::AuthState(AuthStateSetup setup)
    : m_service_origin(without_trailing_slashes(std::move(setup.service_origin)))
    , m_credential_service(std::move(setup.credential_service))
    , m_credential_account(credential_account_for(m_service_origin))
    , m_store(std::move(setup.store))
    , m_transport(std::move(setup.transport))
    , m_clock(setup.clock ? std::move(setup.clock) : wall_clock_ms)
{
}

net::HttpTransport& AuthState::http()
{
    return m_transport ? *m_transport : net::shared_http_client();
}

std::int64_t AuthState::now_ms() const
{
    return m_clock();
}

bool AuthState::usable(const Session& session) const
{
    // Treats a token as expired 60 seconds early so it does not run out during a request. With an
    // expiry of 1000000 ms it is usable at 939999 and no longer at 940000.
    return session.access_token && now_ms() < session.expires_at_ms - kExpiryMarginMs;
}

std::optional<std::string> AuthState::credential_get()
{
    auto stored = m_store->read(m_credential_service, m_credential_account);
    // A failed read and an empty entry both fall through to the memory token; a token in the store
    // takes precedence.
    if (stored && *stored)
        return std::move(stored).value();
    std::lock_guard lock(m_memory_mutex);
    return m_memory_token;
}

AuthResult<Unit> AuthState::credential_set(const std::string& refresh_token)
{
    auto written = m_store->write(m_credential_service, m_credential_account, refresh_token);
    if (written)
        return Unit {};
    const auto& failure = written.error();
    if (failure.code == platform::kNoSecretService) {
        // The notice is copied under the lock and called after it is released, as it is outside
        // code and could call back into this object.
        std::function<void()> notice;
        {
            std::lock_guard lock(m_memory_mutex);
            m_memory_token = refresh_token;
            // Set even when no notice is registered, so the one chance to tell is used up by the
            // first fallback.
            if (!m_memory_told) {
                m_memory_told = true;
                notice = m_memory_notice;
            }
        }
        if (notice)
            notice();
        return Unit {};
    }
    if (failure.code == platform::kCredentialStoreLocked)
        return AuthError::text("Credential store unavailable: " + failure.message);
    return AuthError::text("Could not save your session: " + failure.message);
}

void AuthState::credential_delete()
{
    (void)m_store->erase(m_credential_service, m_credential_account);
    std::lock_guard lock(m_memory_mutex);
    m_memory_token.reset();
}

void AuthState::on_memory_only_session(std::function<void()> notice)
{
    std::lock_guard lock(m_memory_mutex);
    m_memory_notice = std::move(notice);
}

boost::asio::awaitable<AuthResult<Unit>> AuthState::store_session(const TokenPair& pair, SessionSource source)
{
    // Saved first: if this fails, the session in memory stays unchanged.
    if (auto saved = credential_set(pair.refresh_token); !saved)
        co_return saved.error();
    {
        auto guard = co_await m_session_lock.lock();
        m_session.access_token = pair.access_token;
        m_session.expires_at_ms = pair.access_token_expires_at_ms;
        // A sign-in may bring another account, so the remembered user is dropped; a refresh
        // continues the same account and keeps it.
        if (source == SessionSource::SignIn) {
            m_session.user.reset();
            m_session.me.reset();
        }
    }
    if (source == SessionSource::SignIn)
        co_await end_pending_sign_in(m_pending_sign_in);
    co_return Unit {};
}

boost::asio::awaitable<void> AuthState::clear_session()
{
    credential_delete();
    auto guard = co_await m_session_lock.lock();
    m_session = Session {};
}

boost::asio::awaitable<MaybeToken> AuthState::usable_cached_token()
{
    auto guard = co_await m_session_lock.lock();
    if (usable(m_session))
        co_return m_session.access_token;
    co_return std::nullopt;
}

boost::asio::awaitable<AuthResult<MaybeToken>> AuthState::valid_access_token()
{
    if (auto cached = co_await usable_cached_token())
        co_return cached;
    co_return co_await refresh_session();
}

boost::asio::awaitable<AuthResult<MaybeToken>> AuthState::refresh_session()
{
    // Held across the request, so tasks that find the token expired together send one refresh; the
    // rest wait and then find the new token in the cache.
    auto refreshing = co_await m_refresh_lock.lock();
    // Whoever held the lock before us may have refreshed already.
    if (auto cached = co_await usable_cached_token())
        co_return cached;
    auto stored = credential_get();
    if (!stored)
        co_return MaybeToken {};
    auto answer = co_await send_auth_request(*this, kRefreshPath, refresh_body(*stored));
    if (!answer) {
        // Only a refusal of the session ends it, and the caller then sees "signed out". Other
        // errors are returned with the refresh token kept, so a later call can try again.
        if (answer.error().refused_session()) {
            co_await clear_session();
            co_return MaybeToken {};
        }
        co_return answer.error();
    }
    if (auto saved = co_await store_session(*answer, SessionSource::Refresh); !saved)
        co_return saved.error();
    co_return MaybeToken { std::move(answer->access_token) };
}

boost::asio::awaitable<AuthStatus> AuthState::fallback_status()
{
    auto guard = co_await m_session_lock.lock();
    // Signed in here means that a refresh token exists. The user comes from the last successful
    // lookup and may be empty.
    co_return AuthStatus {
        .signed_in = credential_get().has_value(),
        .user = m_session.user,
        .me = m_session.me,
        .access_token = std::nullopt,
    };
}

boost::asio::awaitable<AuthStatus> AuthState::fetch_me()
{
    auto token = co_await valid_access_token();
    // A successful result without a token means signed out; a failed result means the token could
    // not be obtained, so the remembered state is reported instead.
    if (token && !token.value())
        co_return AuthStatus {};
    if (!token)
        co_return co_await fallback_status();
    auto me = co_await request_me(*this, **token);
    if (!me)
        co_return co_await fallback_status();
    auto user = parse_me_response(*me);
    if (!user)
        co_return co_await fallback_status();
    co_await remember_user(**token, *user, *me);
    auto guard = co_await m_session_lock.lock();
    co_return AuthStatus {
        .signed_in = true,
        .user = std::move(*user),
        .me = std::move(*me),
        .access_token = m_session.access_token,
    };
}

boost::asio::awaitable<void> AuthState::remember_user(const std::string& access_token, const SessionUser& user, const Json& me)
{
    auto guard = co_await m_session_lock.lock();
    // The session may have changed during the request. If token A was used and a sign-in has since
    // stored token B, the answer for A is dropped.
    if (m_session.access_token != access_token)
        co_return;
    m_session.user = user;
    m_session.me = me;
}

boost::asio::awaitable<std::optional<AccountToken>> AuthState::account_token()
{
    auto token = co_await valid_access_token();
    if (!token || !*token)
        co_return std::nullopt;
    {
        // A refresh keeps the user along with the session; a sign-in drops it with the old token.
        auto guard = co_await m_session_lock.lock();
        // The token is compared again under the lock, so the id is paired only with the token it
        // was remembered for. An empty id counts as unknown and leads to a request.
        if (m_session.access_token == **token && m_session.user && !m_session.user->id.empty())
            co_return AccountToken { **token, m_session.user->id };
    }
    auto me = co_await request_me(*this, **token);
    if (!me)
        co_return std::nullopt;
    auto user = parse_me_response(*me);
    if (!user || user->id.empty())
        co_return std::nullopt;
    co_await remember_user(**token, *user, *me);
    co_return AccountToken { std::move(**token), std::move(user->id) };
}

boost::asio::awaitable<AuthStatus> AuthState::startup_status()
{
    // Held by the first caller while it computes; later callers wait here and find the result.
    auto guard = co_await m_startup_lock.lock();
    // Computed once; later calls get this same status even if the session has changed, while
    // fetch_me works it out anew.
    if (!m_startup)
        m_startup = co_await fetch_me();
    co_return *m_startup;
}

}
