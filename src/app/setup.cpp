/*
 * Binds the start-up steps to the real services and runs them against one AppHandle. setup_hook
 * takes the table from default_setup_steps and gives it to run_setup, which calls the steps one
 * after another. The two steps that return coroutines are spawned on the runtime, so the later
 * steps go ahead without waiting for their results.
 */
#include "app/setup.hpp"

#include "auth/auth_state.hpp"
#include "deep_link/deep_link.hpp"
#include "window/window.hpp"
#include "media/media.hpp"
#include "net/preferred_address.hpp"
#include "notifications/poller.hpp"
#include "offline/offline.hpp"
#include "platform/linux/scheme_registration.hpp"
#include "shell/log.hpp"
#include "shell/runtime.hpp"
#include "thumbbar/thumbbar.hpp"
#include "tray/tray.hpp"

#include <cstdlib>

namespace tarvello {

namespace {

void warn_on_failure(const Result<void>& result, std::string_view prefix)
{
    // The prefix carries its own colon and space, so "media controls unavailable: " with the error
    // "no session bus" logs as one sentence.
    if (!result)
        log::warn(log::kLibTarget, std::string(prefix) + result.error().message);
}

std::optional<std::string> appimage_from_environment()
{
    // getenv returns null for an unset variable, which must not reach the std::string constructor;
    // null becomes nullopt and run_setup then skips the scheme registration.
    const char* value = std::getenv("APPIMAGE");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}

SetupSteps default_setup_steps()
{
    // Designated initialisers must follow the declaration order of SetupSteps. Every step needs a
    // target, because run_setup calls them unchecked and an empty std::function throws.
    return {
        .read_preferred_address = net::load_preferred_address,
        .allow_offline_dir = offline::allow_offline_dir_in_asset_scope,
        .restore_session = restore_session_at_start,
        .appimage = appimage_from_environment,
        .register_url_schemes = [](shell::AppHandle& app, const std::string& appimage) {
            return platform::desktop_entry::register_url_schemes(app.context(), appimage);
        },
        .start_deep_links = deep_link::start_deep_links,
        .reset_window_on_process_end = reset_window_mode_on_process_end,
        .window_chrome = [](shell::AppHandle& app) { return window_chrome(app, { 0, 0, 0 }, true); },
        .init_media_controls = [](shell::AppHandle& app) { return media::init_media_controls(app); },
        .build_tray = [](shell::AppHandle& app) { return tray::build_tray(app); },
        .poll_push_inbox = notifications::poll_push_inbox,
        .install_thumbbar = [](shell::AppHandle& app) { return thumbbar::install_thumbbar(app); },
    };
}

Result<void> run_setup(shell::AppHandle& app, const SetupSteps& steps)
{
    if (auto data_dir = app.app_local_data_dir(); !data_dir.empty())
        steps.read_preferred_address(data_dir);
    steps.allow_offline_dir(app);
    app.runtime().spawn(steps.restore_session(app));
    if (auto appimage = steps.appimage())
        (void)steps.register_url_schemes(app, *appimage);
    steps.start_deep_links(app);
    steps.reset_window_on_process_end(app);
    warn_on_failure(steps.window_chrome(app), "window colours unavailable: ");
    warn_on_failure(steps.init_media_controls(app), "media controls unavailable: ");
    // An early return here leaves the session task and the link listener started above in place;
    // nothing is rolled back.
    if (auto tray = steps.build_tray(app); !tray)
        return tray.error();
    app.runtime().spawn(steps.poll_push_inbox(app));
    warn_on_failure(steps.install_thumbbar(app), "taskbar thumbnail buttons unavailable: ");
    return {};
}

Result<void> setup_hook(shell::AppHandle& app)
{
    return run_setup(app, default_setup_steps());
}

boost::asio::awaitable<void> restore_session_at_start(shell::AppHandle& app)
{
    // The page learns the outcome from its first `auth_status`; nothing is reported here.
    auto& state = app.state<auth::AuthState>();
    // Registered before startup_status, whose refresh may be what first falls back to memory.
    // AuthState gives the notice once at most, so a later registration could miss it.
    state.on_memory_only_session([&app] {
        (void)app.emit_to("main", auth::kSessionWarningEvent, Json { { "message", std::string(auth::kMemoryOnlySessionWarning) } });
    });
    (void)co_await state.startup_status();
}

}
