#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

namespace tarvello::shell {
namespace {

// Counts live copies, so that a value destroyed twice (or never) shows.
struct Tracked {
    explicit Tracked(std::shared_ptr<int> live)
        : live(std::move(live))
    {
        ++*this->live;
    }
    Tracked(const Tracked& other)
        : live(other.live)
    {
        ++*live;
    }
    ~Tracked() { --*live; }
    std::shared_ptr<int> live;
};

TEST(Runtime, blocking_work_that_owns_resources_runs_once_and_is_released_once)
{
    auto live = std::make_shared<int>(0);
    std::promise<std::string> done;
    {
        Runtime runtime(2, 2);
        // The coroutine reads its captures through the closure, so the closure must outlive it.
        auto body = [&]() -> boost::asio::awaitable<void> {
            Tracked owned(live);
            auto path = std::string("/tmp/some/long/path/that/is/not/small/string/optimised");
            auto append = [owned, path] { return path + "!"; };
            auto answer = co_await runtime.run_blocking(std::move(append));
            auto nothing = [owned] {};
            co_await runtime.run_blocking(std::move(nothing));
            done.set_value(answer);
        };
        runtime.spawn(body());
        EXPECT_EQ(done.get_future().get(), "/tmp/some/long/path/that/is/not/small/string/optimised!");
        runtime.stop();
    }
    EXPECT_EQ(*live, 0);
}

}
}
