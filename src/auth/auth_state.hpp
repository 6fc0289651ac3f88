#pragma once

// The session, shared by every task for the whole run. The refresh token lives in the credential
// store and, for the length of one refresh, in that request's body; only when no Secret Service
// answers is it held here, in memory, for the rest of the run.
//
// Locks: `session` guards the in-memory tokens and user and is never held across a request;
// `refresh` is held for the whole course of one refresh (so concurrent callers refresh once) and
// may be held while `session` is taken, never the reverse; `startup` is held while the start-up
// status is first computed. All three suspend waiting tasks instead of blocking their threads.

#include "auth/async_mutex.hpp"
#include "auth/pending_sign_in.hpp"
#include "auth/wire.hpp"
#include "net/http.hpp"
#include "platform/credential_store.hpp"

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::auth {

// What an AuthState is built from; tests hand in fakes.
struct AuthStateSetup {
    // The build's service origin; trailing "/" are removed.
    std::string service_origin;
    // The credential store's service name: the application identifier.
    std::string credential_service;
    std::shared_ptr<platform::CredentialStore> store;
    // The shared HTTP client when empty.
    std::shared_ptr<net::HttpTransport> transport;
    // Milliseconds since the Unix epoch; the wall clock when empty.
    std::function<std::int64_t()> clock;
};

// Who installs a new token pair: a sign-in starts a new session, so the user cached from the
// previous one is dropped; a refresh continues the same session and keeps it.
// Told to the page once, when a sign-in is kept in memory because no keyring answers.
inline constexpr std::string_view kSessionWarningEvent = "tarvello://session-warning";
inline constexpr std::string_view kMemoryOnlySessionWarning
    = "No keyring is available, so this sign-in lasts only until Tarvello closes.";

enum class SessionSource {
    SignIn,
    Refresh,
};

using MaybeToken = std::optional<std::string>;

// A usable access token and the id of the account the service issued it to.
struct AccountToken {
    std::string access_token;
    std::string account_id;
};

class AuthState {
public:
    explicit AuthState(AuthStateSetup setup);
    // The shared client and the wall clock with the given origin and store.
    AuthState(std::string service_origin, std::string credential_service, std::shared_ptr<platform::CredentialStore> store);

    AuthState(const AuthState&) = delete;
    AuthState& operator=(const AuthState&) = delete;

    // Never change after construction; read without a lock.
    const std::string& service_origin() const { return m_service_origin; }
    const std::string& credential_service() const { return m_credential_service; }
    const std::string& credential_account() const { return m_credential_account; }
    platform::CredentialStore& credentials() { return *m_store; }
    net::HttpTransport& http();
    std::int64_t now_ms() const;

    // The stored refresh token; absent when there is none or the store cannot be read.
    std::optional<std::string> credential_get();
    // Saves the refresh token for later runs. With no Secret Service at all there is nowhere to
    // keep it that is not plain text, so it is kept in memory: the session lasts for the run, and
    // the memory-only notice is called the first time. That is not a failure.
    AuthResult<Unit> credential_set(const std::string& refresh_token);
    // Every failure, a missing entry included, is ignored. Forgets the in-memory token too.
    void credential_delete();
    // Called once per run, from the saving task, when a session is first kept in memory only.
    void on_memory_only_session(std::function<void()> notice);

    // A sign-in also ends the browser sign-in that waits, if any (`end_pending_sign_in`).
    boost::asio::awaitable<AuthResult<Unit>> store_session(const TokenPair& pair, SessionSource source);
    boost::asio::awaitable<void> clear_session();
    // A usable access token (refreshed when needed); absent when signed out.
    boost::asio::awaitable<AuthResult<MaybeToken>> valid_access_token();
    // For what the host keeps per account: the token with its account, which is the user the
    // service named in answer to that very token (asked for when the session does not know it
    // yet), never one left from an earlier session. Absent when signed out or when the service
    // did not say.
    boost::asio::awaitable<std::optional<AccountToken>> account_token();
    // Single-flight: callers that queue behind a refresh receive the token it stored.
    boost::asio::awaitable<AuthResult<MaybeToken>> refresh_session();
    // Loads the user; when that fails, falls back to what is known locally. Never fails.
    boost::asio::awaitable<AuthStatus> fetch_me();
    // The status computed once per run; later callers get a copy of the same status.
    boost::asio::awaitable<AuthStatus> startup_status();
    // True for the first caller of the run only.
    bool take_startup_turn() { return !m_startup_taken.exchange(true); }
    // The browser sign-in waiting for its callback link.
    PendingSignInSlot& pending_sign_in() { return m_pending_sign_in; }

private:
    struct Session {
        std::optional<std::string> access_token;
        std::int64_t expires_at_ms { 0 };
        std::optional<SessionUser> user;
        std::optional<Json> me;
    };

    boost::asio::awaitable<MaybeToken> usable_cached_token();
    // Keeps the user that the service named for `access_token`, when that token is still the
    // session's: a sign-in meanwhile has a user of its own.
    boost::asio::awaitable<void> remember_user(const std::string& access_token, const SessionUser& user, const Json& me);
    boost::asio::awaitable<AuthStatus> fallback_status();
    bool usable(const Session& session) const;

    std::string m_service_origin;
    std::string m_credential_service;
    std::string m_credential_account;
    std::shared_ptr<platform::CredentialStore> m_store;
    std::shared_ptr<net::HttpTransport> m_transport;
    std::function<std::int64_t()> m_clock;

    AsyncMutex m_session_lock;
    Session m_session;
    AsyncMutex m_refresh_lock;
    AsyncMutex m_startup_lock;
    std::optional<AuthStatus> m_startup;
    std::atomic<bool> m_startup_taken { false };
    PendingSignInSlot m_pending_sign_in;

    std::mutex m_memory_mutex;
    std::optional<std::string> m_memory_token;
    std::function<void()> m_memory_notice;
    bool m_memory_told { false };
};

}
