#pragma once

// The start-up hook: wires the host's services into the running application, in a fixed order,
// once the main window exists. Runs on the main thread.

#include "shell/shell.hpp"

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvello {

// The steps of start-up, each replaceable so that tests can run the order without a network, a
// session bus or a desktop.
struct SetupSteps {
    std::function<void(const std::filesystem::path& data_dir)> read_preferred_address;
    std::function<void(shell::AppHandle&)> allow_offline_dir;
    // Started as a task; start-up does not wait for it.
    std::function<boost::asio::awaitable<void>(shell::AppHandle&)> restore_session;
    // The AppImage the program runs from, when it runs from one.
    std::function<std::optional<std::string>()> appimage;
    std::function<Result<void>(shell::AppHandle&, const std::string& appimage)> register_url_schemes;
    // Listens for new links, then routes the links the program was started with.
    std::function<void(shell::AppHandle&)> start_deep_links;
    // Gives the main window the full layout's shape again whenever its web process ends.
    std::function<void(shell::AppHandle&)> reset_window_on_process_end;
    std::function<Result<void>(shell::AppHandle&)> window_chrome;
    std::function<Result<void>(shell::AppHandle&)> init_media_controls;
    std::function<Result<void>(shell::AppHandle&)> build_tray;
    // Started as a task that lives for the run.
    std::function<boost::asio::awaitable<void>(shell::AppHandle&)> poll_push_inbox;
    std::function<Result<void>(shell::AppHandle&)> install_thumbbar;
};

SetupSteps default_setup_steps();

// Runs the steps in order. Only the tray can make it fail: its error is returned unchanged and
// the steps after it do not run. The window colours, the media controls and the thumbnail
// buttons log a warning when they fail; every other failure is ignored.
Result<void> run_setup(shell::AppHandle& app, const SetupSteps& steps);

Result<void> setup_hook(shell::AppHandle& app);

// The session warm-up: works out the status that the page's first `auth_status` receives.
boost::asio::awaitable<void> restore_session_at_start(shell::AppHandle& app);

}
