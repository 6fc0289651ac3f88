/*
 * Shows desktop toasts and turns a click on one into in-app navigation. `show_toast` hands the
 * notifier the content and two handlers: one logs a failed show, the other carries the path until
 * an outcome arrives. The path is checked only then, in `activate_notification`, just before it
 * goes to the deep-link code.
 */
#include "notifications/toasts.hpp"

#include "config/build_settings.hpp"
#include "deep_link/deep_link.hpp"
#include "window/window.hpp"
#include "shell/log.hpp"
#include "shell/shell.hpp"

#include <algorithm>
#include <array>

namespace tarvello::notifications {

namespace {

constexpr std::array<std::string_view, 3> kSingleWords { "blend", "import", "capsule" };
constexpr std::array<std::string_view, 7> kKinds { "jam", "user", "blend", "track", "album", "artist", "playlist" };
constexpr std::size_t kMaxIdLength = 200;

bool is_id_character(char c)
{
    // Compares ranges directly, so the answer does not depend on the locale and the bytes of a
    // non-ASCII character simply fail.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool is_one_of(std::string_view word, const auto& words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

}

std::optional<std::string> toast_app_identifier(std::string app_identifier, BuildType build)
{
    if (build == BuildType::Debug)
        return std::nullopt;
    return app_identifier;
}

void show_toast(shell::AppHandle& app, platform::Notifier& notifier, std::string app_identifier, std::string title,
    std::string body, std::string path)
{
    constexpr auto kBuild = config::build::kDebugBuild ? BuildType::Debug : BuildType::Release;
    platform::ToastContent content { std::move(title), std::move(body), toast_app_identifier(std::move(app_identifier), kBuild) };
    notifier.show(std::move(content),
        [](Result<void> shown) {
            if (!shown)
                log::warn(log::kNotificationsTarget, "notification not shown: " + shown.error().message);
        },
        wait_notification_result(app, std::move(path)));
}

platform::OutcomeHandler wait_notification_result(shell::AppHandle& app, std::string path)
{
    // The application handle lives for the whole run, so the handler may keep a reference.
    return [&app, path = std::move(path)](const platform::ToastOutcome& outcome) { activate_notification(app, path, outcome); };
}

void activate_notification(shell::AppHandle& app, const std::string& path, const platform::ToastOutcome& outcome)
{
    if (outcome.kind != platform::ToastOutcome::Kind::Clicked)
        return;
    // The check accepts a path with or without its leading slash, so "album/x1" is passed on as
    // "/album/x1".
    if (is_allowed_notification_path(path))
        deep_link::navigate_or_queue(app, path.starts_with('/') ? path : "/" + path);
    focus_main_window(app);
}

bool is_allowed_notification_path(std::string_view path)
{
    // Drops one slash only: "//album/x1" leaves an empty kind and is refused.
    if (path.starts_with('/'))
        path.remove_prefix(1);
    auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return is_one_of(path, kSingleWords);
    auto kind = path.substr(0, slash);
    // The id is everything after the first slash, so "album/a/b" fails on its second slash and
    // "blend/" on its empty id.
    auto id = path.substr(slash + 1);
    return is_one_of(kind, kKinds) && !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), is_id_character);
}

}
