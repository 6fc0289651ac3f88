/*
 * Hands one lock from coroutine to coroutine. lock takes a free lock at once or queues its
 * completion handler, and unlock either frees the lock or posts the first waiter. m_mutex guards
 * the flag and the queue for short moments only and is never held across a suspension.
 */
#include "auth/async_mutex.hpp"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tarvello::auth {

bool AsyncMutex::try_acquire()
{
    std::lock_guard lock(m_mutex);
    if (m_locked)
        return false;
    m_locked = true;
    return true;
}

boost::asio::awaitable<AsyncMutex::Guard> AsyncMutex::lock()
{
    if (try_acquire())
        co_return Guard(this);
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
        [this](auto handler) {
            // Looks again under m_mutex: an unlock since try_acquire would have found no waiter to
            // wake, and queueing now could wait forever.
            std::unique_lock lock(m_mutex);
            if (m_locked) {
                auto executor = boost::asio::get_associated_executor(handler);
                m_waiters.push_back({ std::move(executor), std::move(handler) });
                return;
            }
            // Released between the first look and now: take it, but resume through the executor
            // rather than inside the initiation.
            m_locked = true;
            lock.unlock();
            auto executor = boost::asio::get_associated_executor(handler);
            boost::asio::post(executor, std::move(handler));
        },
        boost::asio::use_awaitable);
    // Whoever resumed us handed the lock over without releasing it.
    co_return Guard(this);
}

void AsyncMutex::unlock()
{
    std::unique_lock lock(m_mutex);
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // m_locked stays true during the handover, so a newcomer's try_acquire fails and cannot
    // overtake the waiter.
    auto next = std::move(m_waiters.front());
    m_waiters.pop_front();
    lock.unlock();
    boost::asio::post(next.executor, [handler = std::move(next.handler)]() mutable { std::move(handler)(); });
}

}
