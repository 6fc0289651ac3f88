/*
 * Passes one outcome from whoever ends a browser sign-in to the command waiting for it. Both
 * halves share ownership of one channel, so either may go away first. The sender gives up its
 * pointer when it sends or closes, which makes either step final. The receiver races the channel
 * against a timer and tells an outcome, a closed channel and a timeout apart.
 */
#include "auth/pending_sign_in.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tarvello::auth {

// One message of room, so a sender never waits for the receiver.
class SignInChannel {
public:
    explicit SignInChannel(boost::asio::any_io_executor executor)
        : channel(std::move(executor), 1)
    {
    }

    boost::asio::experimental::concurrent_channel<void(boost::system::error_code, SignInOutcome)> channel;
};

SignInSender::SignInSender(std::shared_ptr<SignInChannel> channel)
    : m_channel(std::move(channel))
{
}

// Moving a shared_ptr leaves the source null, so the destructor of a moved-from sender closes
// nothing.
SignInSender::SignInSender(SignInSender&& other) noexcept = default;

SignInSender& SignInSender::operator=(SignInSender&& other) noexcept
{
    if (this != &other) {
        // The overwritten sender's waiter must learn that it was dropped, or it would sit until
        // its timer ran out.
        close();
        m_channel = std::move(other.m_channel);
    }
    return *this;
}

SignInSender::~SignInSender()
{
    close();
}

void SignInSender::close()
{
    if (auto channel = std::exchange(m_channel, nullptr))
        channel->channel.close();
}

void SignInSender::send(SignInOutcome outcome) &&
{
    // Emptied first, so the destructor does not close the channel afterwards and a second send
    // does nothing.
    auto channel = std::exchange(m_channel, nullptr);
    if (channel)
        (void)channel->channel.try_send(boost::system::error_code {}, std::move(outcome));
}

bool SignInSender::pairs_with(const SignInReceiver& receiver) const
{
    // Without the null check, a spent sender would match a moved-from receiver, as both hold null.
    return m_channel && m_channel == receiver.m_channel;
}

SignInReceiver::SignInReceiver(std::shared_ptr<SignInChannel> channel)
    : m_channel(std::move(channel))
{
}

namespace {

boost::asio::awaitable<std::optional<SignInOutcome>> race_timer(std::shared_ptr<SignInChannel> channel, std::chrono::steady_clock::duration wait)
{
    using namespace boost::asio::experimental::awaitable_operators;
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, wait);
    // `||` waits for the first operation that succeeds. as_tuple returns errors as values, so a
    // closed channel ends the race at once; thrown, it would leave the timer running to its end.
    // Index 0 is the channel, index 1 the timer.
    auto first = co_await (channel->channel.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable))
        || timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable)));
    if (first.index() == 1)
        co_return std::nullopt;
    auto& [error, outcome] = std::get<0>(first);
    if (error)
        co_return SignInFailure { std::string(kSignInCancelledText) };
    co_return std::move(outcome);
}

}

boost::asio::awaitable<std::optional<SignInOutcome>> SignInReceiver::receive(std::chrono::steady_clock::duration wait)
{
    // The channel's and the timer's completions may come from different task threads; a strand
    // keeps the timer, which is not thread-safe, on one of them at a time.
    auto strand = boost::asio::make_strand(co_await boost::asio::this_coro::executor);
    co_return co_await boost::asio::co_spawn(strand, race_timer(m_channel, wait), boost::asio::use_awaitable);
}

boost::asio::awaitable<void> end_pending_sign_in(PendingSignInSlot& slot)
{
    std::optional<PendingSignIn> ended;
    {
        auto guard = co_await slot.lock.lock();
        // exchange rather than a move, since a moved-from optional still counts as filled. Whoever
        // empties the slot under the lock is the one who answers; the send follows after the lock
        // is released.
        ended = std::exchange(slot.pending, std::nullopt);
    }
    if (ended)
        std::move(ended->sender).send(SignedInAnotherWay {});
}

std::pair<SignInSender, SignInReceiver> make_sign_in_channel(boost::asio::any_io_executor executor)
{
    auto channel = std::make_shared<SignInChannel>(std::move(executor));
    return { SignInSender(channel), SignInReceiver(channel) };
}

}
