#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <optional>
#include <type_traits>

namespace tarvello::shell {

template<typename F>
auto Runtime::run_blocking(F work) -> boost::asio::awaitable<decltype(work())>
{
    using Value = decltype(work());
    // `work` and `result` live in this coroutine's frame, which stays suspended until the
    // handler resumes it, so the pool only needs references. Nothing is captured by value in the
    // co_await expression itself: g++ 12 destroys such captures twice.
    using Slot = std::conditional_t<std::is_void_v<Value>, bool, std::optional<Value>>;
    Slot result {};
    auto& io = m_io;
    auto& pool = m_blocking;
    auto initiation = [&io, &pool, &work, &result](auto handler) {
        boost::asio::post(pool, [&io, &work, &result, handler = std::move(handler)]() mutable {
            if constexpr (std::is_void_v<Value>) {
                work();
                result = true;
            } else {
                result.emplace(work());
            }
            boost::asio::post(io, std::move(handler));
        });
    };
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(initiation, boost::asio::use_awaitable);
    if constexpr (!std::is_void_v<Value>)
        co_return std::move(*result);
}

}
