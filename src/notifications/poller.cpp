#include "notifications/poller.hpp"

#include "auth/auth_state.hpp"
#include "config/context.hpp"
#include "net/http.hpp"
#include "notifications/toasts.hpp"
#include "shell/runtime.hpp"
#include "shell/shell.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tarvello::notifications {

namespace {

constexpr std::string_view kInboxPath = "/api/v1/push/inbox";
constexpr std::chrono::seconds kRequestTimeout { 20 };

net::HttpRequest inbox_request(const std::string& origin, const std::string& token, std::optional<std::int64_t> after)
{
    net::HttpRequest request;
    request.url = origin + std::string(kInboxPath);
    if (after)
        request.url += "?after=" + std::to_string(*after);
    // The bearer token only: the shared client adds its user agent. The poll does not change
    // which server address is remembered; the page's requests decide that.
    request.headers = { { "authorization", "Bearer " + token } };
    request.timeout = kRequestTimeout;
    return request;
}

boost::asio::awaitable<std::optional<Page>> fetch_page(auth::AuthState& auth, const std::string& token,
    std::optional<std::int64_t> after)
{
    auto response = co_await auth.http().send(inbox_request(auth.service_origin(), token, after));
    if (!response || response->status < 200 || response->status > 299)
        co_return std::nullopt;
    auto page = parse_inbox_page(response->body);
    if (!page)
        co_return std::nullopt;
    co_return std::move(*page);
}

// Toasts are shown from the main thread, where the notifier lives; polling never waits for them.
void hand_to_toasts(shell::AppHandle& app, const std::shared_ptr<platform::Notifier>& notifier, std::vector<Delivered> fresh)
{
    for (auto& delivered : fresh) {
        app.run_on_main([&app, notifier, delivered = std::move(delivered)] {
            show_toast(app, *notifier, app.context().identifier, delivered.title, delivered.body, delivered.path);
        });
    }
}

boost::asio::awaitable<void> wait_for(std::chrono::milliseconds delay)
{
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, delay);
    co_await timer.async_wait(boost::asio::use_awaitable);
}

}

std::optional<std::filesystem::path> inbox_state_file(const shell::AppHandle& app, std::string_view account_id)
{
    auto folder = app.app_local_data_dir();
    if (folder.empty())
        return std::nullopt;
    return folder / kStateFolderName / inbox_state_name(account_id);
}

boost::asio::awaitable<CycleOutcome> poll_inbox_once(shell::AppHandle& app, std::optional<AccountProgress>& held,
    const std::shared_ptr<platform::Notifier>& notifier)
{
    auto& auth = app.state<auth::AuthState>();
    auto account = co_await auth.account_token();
    if (!account)
        co_return CycleOutcome::Failed;
    if (!held || held->account_id != account->account_id) {
        // Another account signed in: its own progress, never the last account's cursor.
        auto file = inbox_state_file(app, account->account_id);
        auto progress = co_await app.runtime().run_blocking([&] { return load_inbox_progress(file); });
        held = AccountProgress { account->account_id, std::move(progress), std::move(file) };
    }
    auto page = co_await fetch_page(auth, account->access_token, inbox_after(held->progress));
    if (!page)
        co_return CycleOutcome::Failed;
    // An answer that arrives after a sign-out or another account's sign-in is the last account's:
    // none of it is shown to whoever is at the computer now, and its progress stays as it was, so
    // that account is shown the same notifications at its return.
    auto still = co_await auth.account_token();
    if (!still || still->account_id != held->account_id)
        co_return CycleOutcome::Failed;
    hand_to_toasts(app, notifier, select_new_notifications(held->progress, *page));
    co_await app.runtime().run_blocking([&] { save_inbox_progress(held->progress, held->file); });
    co_return CycleOutcome::Processed;
}

boost::asio::awaitable<void> run_inbox_poller(shell::AppHandle& app, PollerSettings settings)
{
    if (!settings.notifier)
        settings.notifier = platform::create_desktop_notifier({ app.context().product_name });
    std::optional<AccountProgress> held;
    for (;;) {
        auto outcome = co_await poll_inbox_once(app, held, settings.notifier);
        if (settings.keep_going && !settings.keep_going(outcome))
            co_return;
        co_await wait_for(outcome == CycleOutcome::Processed ? settings.after_processed : settings.after_failed);
    }
}

boost::asio::awaitable<void> poll_push_inbox(shell::AppHandle& app)
{
    co_await run_inbox_poller(app, {});
}

}
