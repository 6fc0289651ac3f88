#pragma once

// Desktop toasts for the service's notifications, and what a click on one opens.
//
// Thread rules: `show_toast` runs on the main thread (the notifier's rule); the handlers it
// installs run there too. `is_allowed_notification_path` and `activate_notification` may run
// on any thread.

#include "platform/notifier.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::notifications {

enum class BuildType {
    Debug,
    Release,
};

// Development builds are not installed, so no desktop entry carries the identifier: their
// toasts keep the notification service's default identity.
std::optional<std::string> toast_app_identifier(std::string app_identifier, BuildType build);

// Shows one toast; a toast that cannot be shown is logged as "notification not shown: ..." and
// forgotten. A click on it is handled by `activate_notification` with `path`.
void show_toast(shell::AppHandle& app, platform::Notifier& notifier, std::string app_identifier, std::string title,
    std::string body, std::string path);

// The handler that receives a shown toast's outcome.
platform::OutcomeHandler wait_notification_result(shell::AppHandle& app, std::string path);

// A click opens an accepted path (with a leading "/", which the page's navigation needs) and
// brings the main window forward, also for a refused path; every other outcome does nothing.
void activate_notification(shell::AppHandle& app, const std::string& path, const platform::ToastOutcome& outcome);

// An in-app path a notification may open: "blend", "import", "capsule", or a kind ("jam",
// "user", "blend", "track", "album", "artist", "playlist") and an id of 1 to 200 ASCII
// letters, digits, "-", "." or "_", with one optional leading "/".
bool is_allowed_notification_path(std::string_view path);

}
