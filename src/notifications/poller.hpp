#pragma once

// The notification poller: started once by the start-up hook as a detached task of the task
// runtime, it reads the service's push inbox with the session's token, shows what is new as
// desktop toasts and remembers how far it has read, for each account on its own (the inbox is
// the account's). It lives for the whole run and reports nothing, not even its failures. Tests
// drive it through `PollerSettings`, which stop the loop and shorten its waits.

#include "notifications/inbox.hpp"
#include "platform/notifier.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::notifications {

enum class CycleOutcome {
    // An answer was read, its new notifications handed to the toasts and the progress saved.
    Processed,
    // No token, no answer or an unreadable one: nothing changed. Never reported anywhere.
    Failed,
};

struct PollerSettings {
    std::chrono::milliseconds after_processed { std::chrono::seconds(15) };
    std::chrono::milliseconds after_failed { std::chrono::seconds(60) };
    // Where the toasts go; the desktop's own notification service when empty.
    std::shared_ptr<platform::Notifier> notifier;
    // Asked after every cycle; the loop ends when it answers false. The running program leaves
    // it empty and polls until the process ends.
    std::function<bool(CycleOutcome)> keep_going;
};

// How far one account has read its inbox, and where that is kept.
struct AccountProgress {
    std::string account_id;
    Progress progress;
    std::optional<std::filesystem::path> file;
};

// The account's state file, in the "notifications" folder of the application's data folder;
// none when that folder is unknown.
std::optional<std::filesystem::path> inbox_state_file(const shell::AppHandle& app, std::string_view account_id);

// One poll for the account the session belongs to now: loads that account's progress into
// `held` when it holds another's (or none), asks the inbox for what lies past it, hands each new
// notification to `notifier` on the main thread and saves the progress.
boost::asio::awaitable<CycleOutcome> poll_inbox_once(shell::AppHandle& app, std::optional<AccountProgress>& held,
    const std::shared_ptr<platform::Notifier>& notifier);

// Polls at once, then again after each wait (15 s after a processed cycle, 60 s after a failed
// one, unless `settings` say otherwise).
boost::asio::awaitable<void> run_inbox_poller(shell::AppHandle& app, PollerSettings settings);

// The start-up hook's task: `run_inbox_poller` with the defaults, for as long as the process runs.
boost::asio::awaitable<void> poll_push_inbox(shell::AppHandle& app);

}
