#pragma once

// The browser sign-in that waits for its callback link, and the one-shot channel between the
// two. The command leaves a PendingSignIn in the session's slot and waits on the receiving half;
// the callback takes it out and sends the outcome. A sender dropped unsent (a newer sign-in
// replaced this one) closes the channel, and the waiter reads that as cancelled.
//
// Thread rules: the sender and the receiver may be used from different task threads.

#include "auth/async_mutex.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tarvello::auth {

inline constexpr std::string_view kSignInCancelledText = "Sign in was cancelled.";

struct AuthorizationCode {
    std::string value;
    bool operator==(const AuthorizationCode&) const = default;
};
// The sentence the waiting command rejects with.
struct SignInFailure {
    std::string message;
    bool operator==(const SignInFailure&) const = default;
};
// The user signed in another way (e-mail, registration) while the browser sign-in waited.
struct SignedInAnotherWay {
    bool operator==(const SignedInAnotherWay&) const = default;
};
using SignInOutcome = std::variant<AuthorizationCode, SignInFailure, SignedInAnotherWay>;

class SignInChannel;
class SignInReceiver;

class SignInSender {
public:
    explicit SignInSender(std::shared_ptr<SignInChannel> channel);
    SignInSender(SignInSender&&) noexcept;
    SignInSender& operator=(SignInSender&&) noexcept;
    SignInSender(const SignInSender&) = delete;
    SignInSender& operator=(const SignInSender&) = delete;
    // Closes the channel when nothing was sent.
    ~SignInSender();

    // Delivers the outcome; it is dropped when the receiver no longer listens.
    void send(SignInOutcome outcome) &&;
    bool pairs_with(const SignInReceiver& receiver) const;

private:
    void close();
    std::shared_ptr<SignInChannel> m_channel;
};

class SignInReceiver {
public:
    explicit SignInReceiver(std::shared_ptr<SignInChannel> channel);

    // The outcome, or nullopt when `wait` passed first. A closed channel reads as the failure
    // "Sign in was cancelled.". Waiting holds no thread.
    boost::asio::awaitable<std::optional<SignInOutcome>> receive(std::chrono::steady_clock::duration wait);

private:
    friend class SignInSender;
    std::shared_ptr<SignInChannel> m_channel;
};

std::pair<SignInSender, SignInReceiver> make_sign_in_channel(boost::asio::any_io_executor executor);

struct PendingSignIn {
    // What the service returned with the authorisation URL; the callback must carry it back.
    std::string state;
    SignInSender sender;
};

// At most one sign-in waits. The lock is taken only for the short exchanges of a sign-in and
// its callback, never while a command waits.
struct PendingSignInSlot {
    AsyncMutex lock;
    std::optional<PendingSignIn> pending;
};

// Ends the browser sign-in that waits, if any, with `SignedInAnotherWay`: once a session is
// stored its command has nothing left to wait for. Left waiting, it would end minutes later with
// "Sign in timed out." over whatever the user does then, and a late callback would replace the
// session with the one of the browser's account.
boost::asio::awaitable<void> end_pending_sign_in(PendingSignInSlot& slot);

}
