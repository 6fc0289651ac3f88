/*
 * Checks the two decisions made when the page's process ends: whether to reload or show the error
 * page, and which URL to load. The first depends on earlier reloads that the guard remembers, the
 * second only on the current URL and the app's origin.
 */
#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello::shell {
namespace {

using namespace std::chrono_literals;

TEST(PageRecovery, reloads_a_few_times_in_a_short_time_then_shows_the_error_page)
{
    struct Case {
        std::string name;
        // Seconds since the first end of the process, one entry per end.
        std::vector<int> ends;
        std::vector<PageRecovery> expected;
    };
    constexpr auto R = PageRecovery::Reload;
    constexpr auto E = PageRecovery::ShowErrorPage;
    // At most three reloads fit in 60 seconds, and one exactly 60 seconds old no longer counts. In
    // the sixth row the reload at 0 has dropped out at 60, but at 61 those at 10, 20 and 60 fill
    // the limit. In the last row only the reloads at 1 and 2 count at 60; if the error pages at 3
    // and 4 counted as well, it would give up.
    const std::vector<Case> cases {
        { "one_crash", { 0 }, { R } },
        { "three_in_a_minute", { 0, 10, 20 }, { R, R, R } },
        { "fourth_in_a_minute_gives_up", { 0, 10, 20, 30 }, { R, R, R, E } },
        { "crash_loop_keeps_the_error_page", { 0, 1, 2, 3, 4, 5 }, { R, R, R, E, E, E } },
        { "spread_over_hours_always_reloads", { 0, 3600, 7200, 10800, 14400 }, { R, R, R, R, R } },
        { "the_oldest_reload_falls_out_of_the_minute", { 0, 10, 20, 60, 61 }, { R, R, R, R, E } },
        { "error_page_ends_do_not_count_as_reloads", { 0, 1, 2, 3, 4, 60, 61 }, { R, R, R, E, E, R, R } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard keeps its history between calls, so each row needs a new one.
        PageRecoveryGuard guard;
        // The times are passed in, so rows that span hours run without waiting.
        auto start = PageRecoveryGuard::Clock::time_point {} + 1h;
        std::vector<PageRecovery> got;
        for (int seconds : c.ends)
            got.push_back(guard.on_process_ended(start + std::chrono::seconds(seconds)));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(PageRecovery, loads_the_page_again_where_it_was_with_the_flag_once)
{
    struct Case {
        std::string name;
        std::string current;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "route", "app://localhost/album/alb-02", "app://localhost/album/alb-02?recovered=1" },
        { "start", "app://localhost/", "app://localhost/?recovered=1" },
        { "origin_without_slash", "app://localhost", "app://localhost/?recovered=1" },
        { "query_kept", "app://localhost/search?q=a%26b", "app://localhost/search?q=a%26b&recovered=1" },
        { "empty_query", "app://localhost/home?", "app://localhost/home?recovered=1" },
        { "fragment_dropped", "app://localhost/home#top", "app://localhost/home?recovered=1" },
        { "flag_already_there", "app://localhost/home?recovered=1", "app://localhost/home?recovered=1" },
        { "flag_among_others", "app://localhost/home?a=1&recovered=1&b=2", "app://localhost/home?a=1&recovered=1&b=2" },
        { "similar_name_is_not_the_flag", "app://localhost/home?recovered_x=1", "app://localhost/home?recovered_x=1&recovered=1" },
        { "error_page", "about:blank", "app://localhost/?recovered=1" },
        { "nothing_loaded_yet", "", "app://localhost/?recovered=1" },
        { "lookalike_host", "app://localhost.evil/home", "app://localhost/?recovered=1" },
        { "other_origin", "https://example.com/app://localhost/", "app://localhost/?recovered=1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recovered_page_url(c.current, "app://localhost"), c.expected);
    }
}

}
}
