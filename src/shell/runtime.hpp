#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <thread>
#include <vector>

namespace tarvello::shell {

// The shared task runtime: a pool of threads running asynchronous commands, scheme requests and
// background tasks, and a separate pool for blocking file work so that a slow disk never holds a
// task thread. Tasks must not block a task thread for the length of a network exchange.
class Runtime {
public:
    explicit Runtime(unsigned task_threads = default_task_threads(), unsigned blocking_threads = 4);
    ~Runtime();

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    boost::asio::io_context& io() { return m_io; }
    boost::asio::io_context::executor_type executor() { return m_io.get_executor(); }
    boost::asio::thread_pool& blocking_pool() { return m_blocking; }

    // Runs `task` on a task thread.
    template<typename F>
    void post(F&& task)
    {
        boost::asio::post(m_io, std::forward<F>(task));
    }

    // Starts a coroutine on the task threads; its result is dropped.
    template<typename T>
    void spawn(boost::asio::awaitable<T> task)
    {
        boost::asio::co_spawn(m_io, std::move(task), boost::asio::detached);
    }

    // Runs `work` on the blocking pool and resumes the caller on a task thread with its result.
    // Name a callable that owns anything before awaiting this: g++ 12 destroys a temporary that is
    // built inside a co_await expression twice.
    template<typename F>
    auto run_blocking(F work) -> boost::asio::awaitable<decltype(work())>;

    // Stops both pools and joins their threads. Pending tasks are dropped.
    void stop();

    static unsigned default_task_threads();

private:
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
    boost::asio::thread_pool m_blocking;
    std::vector<std::thread> m_threads;
    bool m_stopped { false };
};

}

#include "shell/runtime_impl.hpp"
