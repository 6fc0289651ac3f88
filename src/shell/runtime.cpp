/*
 * Runs tasks on threads that share one io_context, and blocking work on a pool of its own. The
 * work guard keeps idle threads inside run() until stop() releases it, stops both pools and then
 * waits for their threads.
 */
#include "shell/runtime.hpp"

#include <algorithm>

namespace tarvello::shell {

Runtime::Runtime(unsigned task_threads, unsigned blocking_threads)
    : m_guard(boost::asio::make_work_guard(m_io))
    , m_blocking(std::max(1u, blocking_threads))
{
    task_threads = std::max(1u, task_threads);
    m_threads.reserve(task_threads);
    for (unsigned i = 0; i < task_threads; ++i)
        m_threads.emplace_back([this] { m_io.run(); });
}

Runtime::~Runtime()
{
    stop();
}

void Runtime::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_guard.reset();
    m_io.stop();
    m_blocking.stop();
    for (auto& thread : m_threads) {
        // A thread cannot join itself, so one that calls stop() is detached.
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
        else if (thread.joinable())
            thread.detach();
    }
    m_blocking.join();
}

unsigned Runtime::default_task_threads()
{
    return std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
}

}
