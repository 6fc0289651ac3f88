/*
 * Decides whether a web view whose process ended is loaded again or given the error page, and
 * builds the address for the reload. The guard remembers just the times of the reloads it granted,
 * while the address is worked out from its two arguments alone.
 */
#include "shell/page_recovery.hpp"

namespace tarvello::shell {

PageRecovery PageRecoveryGuard::on_process_ended(Clock::time_point now)
{
    // The oldest time is in front. With reloads at 0, 10 and 20 s, an end at 30 s gets the error
    // page; at 60 s the first has expired and a reload is granted.
    while (!m_reloads.empty() && now - m_reloads.front() >= kPeriod)
        m_reloads.pop_front();
    if (m_reloads.size() >= kMaxReloads)
        return PageRecovery::ShowErrorPage;
    m_reloads.push_back(now);
    return PageRecovery::Reload;
}

namespace {

bool has_flag(std::string_view query)
{
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        auto pair = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The whole name must match: "recovered" and "recovered=0" count, "recovered2=1" does not.
        if (pair.substr(0, pair.find('=')) == kRecoveredFlag)
            return true;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return false;
}

}

std::string recovered_page_url(std::string_view current, std::string_view origin)
{
    std::string own_prefix = std::string(origin) + "/";
    // The fragment goes first, since a flag appended behind it would belong to the fragment, not
    // the query.
    auto address = current.substr(0, current.find('#'));
    if (address == origin)
        address = own_prefix;
    // The prefix with its slash: "app://localhost.other/" is not the page.
    if (address.substr(0, own_prefix.size()) != own_prefix)
        address = own_prefix;
    std::string url(address);
    auto question = url.find('?');
    if (question == std::string::npos)
        return url + "?" + std::string(kRecoveredFlag) + "=1";
    auto query = std::string_view(url).substr(question + 1);
    if (has_flag(query))
        return url;
    return url + (query.empty() ? "" : "&") + std::string(kRecoveredFlag) + "=1";
}

std::string_view page_failed_html()
{
    return R"(<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Tarvello</title>
<style>
html, body { height: 100%; margin: 0; }
body { display: flex; align-items: center; justify-content: center; background: #000; color: #e6e6e6;
  font: 15px/1.5 system-ui, sans-serif; }
main { max-width: 28rem; padding: 0 1.5rem; text-align: center; }
h1 { font-size: 1.4rem; margin: 0 0 .5rem; }
</style></head>
<body><main role="alert">
<h1>Tarvello stopped working</h1>
<p>The app ran into a problem several times in a row. Quit Tarvello and start it again.</p>
</main></body>
</html>
)";
}

}
