/*
 * Routes calls from a page through one constexpr table, where a row's non-null body pointer tells
 * how the command runs. `invoke_handler` checks the capability for prefixed names, finds the row,
 * then runs the body inline, lets a deferred body settle the call itself, or spawns a task that
 * owns the call. Replies that bodies return are settled through `settle_reply` or `answer_from`. A
 * body that throws is answered with one fixed sentence, in the shape its row names.
 */
#include "app/commands.hpp"

#include "app/own_commands.hpp"
#include "app/plugin_commands.hpp"
#include "config/capabilities/main.hpp"
#include "shell/capability.hpp"
#include "shell/runtime.hpp"

#include <array>
#include <exception>

namespace tarvello {

namespace {

using boost::asio::awaitable;
using shell::AppHandle;
using shell::Invoke;

// The sentence a command answers with when its body fails in a way nobody planned for.
constexpr std::string_view kUnexpectedFailure = "Something went wrong. Try again.";

using SyncBody = CommandReply (*)(AppHandle&, const Invoke&);
using AsyncBody = awaitable<CommandReply> (*)(AppHandle&, const Invoke&);
// Settles the call itself, later, from the main loop.
using DeferredBody = void (*)(AppHandle&, const Invoke&);

// How a command rejects: a message string, or a {code, message} record.
enum class Rejects {
    WithText,
    WithRecord,
};

// One row: a command's name and the one body it runs.
struct Command {
    std::string_view name;
    // The builders below set exactly one of these three pointers. The dispatcher tests `sync`,
    // then `deferred`, and takes `async` for granted, so a row with no body at all would end in a
    // call through a null pointer.
    SyncBody sync;
    AsyncBody async;
    DeferredBody deferred;
    // Shapes only the answer to a thrown exception. A rejection that the body returns itself has
    // already chosen its own shape.
    Rejects rejects;
};

constexpr auto text = Rejects::WithText;
constexpr auto record = Rejects::WithRecord;

constexpr Command now(std::string_view name, SyncBody body, Rejects rejects = text)
{
    return { name, body, nullptr, nullptr, rejects };
}

constexpr Command task(std::string_view name, AsyncBody body, Rejects rejects = text)
{
    return { name, nullptr, body, nullptr, rejects };
}

// Takes no `rejects`, so a deferred command that throws is answered with plain text.
constexpr Command later(std::string_view name, DeferredBody body)
{
    return { name, nullptr, nullptr, body, text };
}

// The prefix of the commands a window's capability grants; every other name is the host's own.
constexpr std::string_view kPluginPrefix = "plugin:";

// Goes by the prefix alone: "plugin:nope" counts as a plugin command although no row has that
// name, and so meets the permission check first.
bool is_plugin_command(std::string_view name)
{
    return name.starts_with(kPluginPrefix);
}

using shell::Window;

// Every command the page may call. The ten short own commands and the plugin commands answer
// before the dispatcher returns, the notification questions from the main loop, the others from
// a task on the shared runtime.
constexpr std::array kCommands {
    now("app_quit", app_quit_wrapper),
    now("window_chrome", window_chrome_wrapper),
    now("window_set_fullscreen", window_set_fullscreen_wrapper),
    now("deep_link_ready", deep_link_ready_wrapper),
    now("media_update", media_update_wrapper),
    now("media_clear", media_clear_wrapper),
    now("auth_has_session", auth_has_session_wrapper),
    now("offline_directory", offline_directory_wrapper, record),
    now("offline_free_bytes", offline_free_bytes_wrapper),
    now("offline_cancel", offline_cancel_wrapper),
    task("auth_status", auth_status_task),
    task("auth_login", auth_login_task),
    task("auth_register", auth_register_task),
    task("auth_oauth_start", auth_oauth_start_task),
    task("auth_access_token", auth_access_token_task),
    task("auth_refresh", auth_refresh_task),
    task("auth_logout", auth_logout_task),
    task("auth_logout_all", auth_logout_all_task),
    task("auth_forget", auth_forget_task),
    task("offline_files", offline_files_task),
    task("offline_verify", offline_verify_task),
    task("offline_remove", offline_remove_task, record),
    task("offline_download", offline_download_task, record),
    task("offline_save_artwork", offline_save_artwork_task, record),

    now("plugin:app|version", app_version),
    now("plugin:event|listen", event_subscription),
    now("plugin:event|unlisten", event_subscription),
    now("plugin:opener|open_url", opener_open_url),
    later("plugin:notification|is_permission_granted", notification_is_permission_granted),
    later("plugin:notification|request_permission", notification_request_permission),
    now("plugin:window|minimize", window_operation<&Window::minimize>),
    now("plugin:window|maximize", window_operation<&Window::maximize>),
    now("plugin:window|unmaximize", window_operation<&Window::unmaximize>),
    now("plugin:window|toggle_maximize", window_toggle_maximize),
    now("plugin:window|internal_toggle_maximize", window_toggle_maximize),
    now("plugin:window|close", window_operation<&Window::close>),
    now("plugin:window|hide", window_operation<&Window::hide>),
    now("plugin:window|show", window_operation<&Window::show>),
    now("plugin:window|set_focus", window_operation<&Window::set_focus>),
    now("plugin:window|center", window_operation<&Window::center>),
    now("plugin:window|start_dragging", window_operation<&Window::start_dragging>),
    now("plugin:window|set_fullscreen", window_setting<&Window::set_fullscreen>),
    now("plugin:window|set_resizable", window_setting<&Window::set_resizable>),
    now("plugin:window|set_always_on_top", window_setting<&Window::set_always_on_top>),
    now("plugin:window|set_size", window_set<SizeArgs, &SizeArgs::size, &Window::set_size>),
    // {size: {width, height}} sets the smallest size; {size: null} removes it (the mini player).
    now("plugin:window|set_min_size", window_set<MinSizeArgs, &MinSizeArgs::size, &Window::set_min_size>),
    now("plugin:window|set_position", window_set<PositionArgs, &PositionArgs::position, &Window::set_position>),
    now("plugin:window|is_maximized", window_query<bool, &Window::is_maximized, bool_json>),
    now("plugin:window|is_fullscreen", window_query<bool, &Window::is_fullscreen, bool_json>),
    now("plugin:window|outer_position", window_query<shell::Position, &Window::outer_position, position_json>),
    now("plugin:window|outer_size", window_query<shell::Size, &Window::outer_size, size_json>),
    now("plugin:window|current_monitor", window_query<shell::Monitor, &Window::current_monitor, monitor_json>),
};

// Searches the rows in order for the exact name, so the first of two equal names would win. The
// pointer leads into the constant table and stays valid for the whole run; null means no such row.
const Command* find_command(std::string_view name)
{
    for (const auto& command : kCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// Both shapes carry the same sentence; the record adds the code "unavailable".
CommandReply unexpected_failure(Rejects rejects)
{
    if (rejects == Rejects::WithRecord)
        return rejected(into_command_reply(command_error("unavailable", kUnexpectedFailure)));
    return rejected(std::string(kUnexpectedFailure));
}

// One call's task: it owns the call, so the body may read the arguments for as long as it runs.
awaitable<void> run_task(AppHandle& app, Invoke invoke, AsyncBody body, Rejects rejects)
{
    // `invoke` is a by-value parameter and lives in this coroutine's frame, while the body holds
    // only a reference to it. Awaiting here keeps the frame alive until the body is done. The
    // fallback reply is built beforehand, so a throwing body finds it ready.
    co_await answer_from(body(app, invoke), invoke.resolver, unexpected_failure(rejects));
}

// Turns an exception into a reply, so the caller has one to settle on either path and nothing
// thrown by the body leaves the dispatcher.
CommandReply run_sync(AppHandle& app, const Invoke& invoke, const Command& command)
{
    try {
        return command.sync(app, invoke);
    } catch (...) {
        return unexpected_failure(command.rejects);
    }
}

}

bool is_own_command(std::string_view command)
{
    // The table holds both kinds of command, so the prefix has to be ruled out as well: "app_quit"
    // gives true, "plugin:app|version" gives false despite its row, and an unlisted name gives
    // false.
    return !is_plugin_command(command) && find_command(command) != nullptr;
}

void invoke_handler(AppHandle& app, Invoke invoke)
{
    bool plugin = is_plugin_command(invoke.command);
    if (plugin) {
        // Comes before the table lookup, so a plugin name that is not granted gets the
        // capability's message whether or not a row exists for it.
        auto permission = shell::check_command(config::main_capability(), invoke.window_label, invoke.command);
        if (!permission) {
            settle_reply(invoke.resolver, rejected(permission.error().message));
            return;
        }
    }
    const Command* command = find_command(invoke.command);
    if (!command) {
        // A plugin name gets this far only when the capability grants it but no row carries it
        // out.
        auto unknown = plugin ? "command " + invoke.command + " is not available in this application" : unknown_command_text(invoke.command);
        settle_reply(invoke.resolver, rejected(std::move(unknown)));
        return;
    }
    if (command->sync) {
        settle_reply(invoke.resolver, run_sync(app, invoke, *command));
        return;
    }
    if (command->deferred) {
        try {
            // A deferred body must not throw once it has settled the call, or the handler below
            // would settle it again. An exception raised later, in a callback the body left
            // behind, does not reach this handler.
            command->deferred(app, invoke);
        } catch (...) {
            settle_reply(invoke.resolver, unexpected_failure(command->rejects));
        }
        return;
    }
    // The call is moved into the task because this function returns before the task ends.
    // `command` points into the constant table, not into `invoke`, so its fields can be read in
    // the same argument list.
    app.runtime().spawn(run_task(app, std::move(invoke), command->async, command->rejects));
}

}
