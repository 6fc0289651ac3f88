#include "shell/process_watch.hpp"

#include "patience.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace tarvello::shell {
namespace {

using namespace std::chrono_literals;

// A child process that runs `body` until it is killed.
class Child {
public:
    explicit Child(const std::function<void()>& body)
        : m_pid(fork())
    {
        if (m_pid == 0) {
            body();
            _exit(0);
        }
    }
    ~Child()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    pid_t pid() const { return m_pid; }
    // Ends it and leaves it unreaped, as a helper that has just ended looks.
    void end()
    {
        kill(m_pid, SIGKILL);
        siginfo_t info {};
        waitid(P_PID, m_pid, &info, WEXITED | WNOWAIT);
    }

private:
    pid_t m_pid;
};

void wait_until(const std::function<bool()>& check)
{
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!check() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(check());
}

// A helper that sleeps and uses no processor counts as hung only after a while; one that works,
// however long, or that is held stopped, never does, but is let go once the watch has lasted its
// longest wait; one that has ended no longer runs.
TEST(ProcessWatch, tells_a_hung_helper_from_a_slow_one)
{
    Child asleep([] {
        for (;;)
            pause();
    });
    wait_until([&] { return look_at_process(asleep.pid()).running && !look_at_process(asleep.pid()).busy; });
    Child held([] {
        for (;;)
            pause();
    });
    kill(held.pid(), SIGSTOP);
    wait_until([&] { return look_at_process(held.pid()).busy; });
    Child working([] {
        for (volatile unsigned long spin = 0;; spin = spin + 1) { }
    });

    struct Case {
        const char* name;
        pid_t pid;
        bool hung_in_the_end;
    };
    const Case cases[] { { "asleep", asleep.pid(), true }, { "held_stopped", held.pid(), false }, { "working", working.pid(), false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = ProcessWatch::Clock::now();
        ProcessWatch watch({ c.pid }, start);
        watch.look(start + 1s);
        EXPECT_FALSE(watch.hung(start + 1s));
        EXPECT_TRUE(watch.any_running({ c.pid }));
        auto later = start + ProcessWatch::kHungAfter + 1s;
        watch.look(later);
        EXPECT_EQ(watch.hung(later), c.hung_in_the_end);
        // Given something to do, even a sleeper has its while again.
        watch.restart_idle_time(later);
        EXPECT_FALSE(watch.hung(later + 1s));
        EXPECT_FALSE(watch.let_go(later + 1s));
        // Whatever it does, the watch runs out of time, and work given to it does not lengthen that.
        auto last = start + ProcessWatch::kLongestWait;
        watch.restart_idle_time(last - 1s);
        watch.look(last - 1s);
        EXPECT_FALSE(watch.let_go(last - 1s));
        watch.look(last);
        EXPECT_TRUE(watch.let_go(last));
    }

    Child ended([] {
        for (;;)
            pause();
    });
    ProcessWatch watch({ ended.pid() }, ProcessWatch::Clock::now());
    EXPECT_TRUE(watch.any_running({ ended.pid() }));
    ended.end();
    watch.look(ProcessWatch::Clock::now());
    EXPECT_FALSE(watch.any_running({ ended.pid() }));
}

// A helper that keeps a processor busy for far longer than its work takes loops for ever (the
// limit made short here).
TEST(ProcessWatch, counts_a_helper_that_uses_much_processor_time_as_hung)
{
    Child looping([] {
        for (volatile unsigned long spin = 0;; spin = spin + 1) { }
    });
    auto start = ProcessWatch::Clock::now();
    ProcessWatch watch({ looping.pid() }, start, 200ms);
    wait_until([&] {
        watch.look(start);
        return watch.hung(start);
    });
}

}
}
