#pragma once

#include <boost/asio/async_result.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <optional>
#include <type_traits>

namespace tarvello::shell {

template<typename F>
auto Runtime::run_blocking(F work) -> boost::asio::awaitable<decltype(work())>
{
    using Value = decltype(work());
    auto& io = m_io;
    auto& pool = m_blocking;
    if constexpr (std::is_void_v<Value>) {
        co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
            [&io, &pool, work = std::move(work)](auto handler) mutable {
                boost::asio::post(pool, [&io, work = std::move(work), handler = std::move(handler)]() mutable {
                    work();
                    boost::asio::post(io, std::move(handler));
                });
            },
            boost::asio::use_awaitable);
    } else {
        std::optional<Value> result;
        co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
            [&io, &pool, &result, work = std::move(work)](auto handler) mutable {
                boost::asio::post(pool, [&io, &result, work = std::move(work), handler = std::move(handler)]() mutable {
                    result.emplace(work());
                    boost::asio::post(io, std::move(handler));
                });
            },
            boost::asio::use_awaitable);
        co_return std::move(*result);
    }
}

}
