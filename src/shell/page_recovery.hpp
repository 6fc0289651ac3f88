#pragma once

// What the shell does when a web view's process ends under it (a crash, or the system ending it
// for its memory): the window would stay blank, so the page is loaded again, where it was, with a
// query flag that lets it tell the user once. A page that keeps ending its process would only do
// it again, so after a few reloads in a short time a plain error page is shown instead.
//
// Main thread only, like the web views it serves.

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace tarvello::shell {

// The query flag the page reads to say it was loaded again after a problem.
inline constexpr std::string_view kRecoveredFlag = "recovered";

enum class PageRecovery {
    Reload,
    ShowErrorPage,
};

class PageRecoveryGuard {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr size_t kMaxReloads = 3;
    static constexpr std::chrono::seconds kPeriod { 60 };

    // Called each time the process ends: a reload while fewer than `kMaxReloads` were made in the
    // last `kPeriod`, else the error page.
    PageRecovery on_process_ended(Clock::time_point now);

private:
    std::deque<Clock::time_point> m_reloads;
};

// The address to load again: `current` (the view's last address) when it is the page's own, with
// its fragment dropped and the flag added once, else the page's start. `origin` is the page's
// origin, as "app://localhost".
std::string recovered_page_url(std::string_view current, std::string_view origin);

// The page shown when the page cannot be kept running.
std::string_view page_failed_html();

}
