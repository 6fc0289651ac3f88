#pragma once

// A mutex for coroutines of the task runtime: a task that finds it held is suspended, not blocked,
// so waiting for a lock that is held across a request costs no runtime thread. Waiters are served
// in arrival order, each resumed on its own executor.

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <deque>
#include <mutex>
#include <utility>

namespace tarvello::auth {

class AsyncMutex {
public:
    // Owns the lock until it is destroyed; move-only.
    class [[nodiscard]] Guard {
    public:
        Guard(Guard&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr))
        {
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (m_owner)
                m_owner->unlock();
        }

    private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex* owner)
            : m_owner(owner)
        {
        }
        AsyncMutex* m_owner;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    boost::asio::awaitable<Guard> lock();

private:
    bool try_acquire();
    void unlock();

    std::mutex m_mutex;
    bool m_locked { false };
    struct Waiter {
        boost::asio::any_io_executor executor;
        boost::asio::any_completion_handler<void()> handler;
    };
    std::deque<Waiter> m_waiters;
};

}
