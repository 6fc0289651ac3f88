#pragma once

// The commands the page calls as "plugin:<plugin>|<command>": the window, the opener, event
// subscriptions, notification permission and the version. Their rows are in the one command
// table (app/commands.cpp), whose dispatcher checks each call against the main window's
// capability before a body runs. Main thread, like every synchronous command.

#include "app/command_args.hpp"
#include "app/command_reply.hpp"
#include "shell/shell.hpp"

#include <memory>
#include <optional>

namespace tarvello {

// The window a window command acts on: the one named by the optional "label" argument, else the
// calling window; the rejection text when there is none.
Result<std::shared_ptr<shell::Window>> target_window(shell::AppHandle& app, const shell::Invoke& invoke);

// Null when the window carried the operation out, else the text saying it could not.
CommandReply carried_out(bool done, const shell::Invoke& invoke);
// The text saying the window could not tell what was asked.
CommandReply cannot_answer(const shell::Invoke& invoke);

Json bool_json(const bool& value);
Json position_json(const shell::Position& position);
Json size_json(const shell::Size& size);
Json monitor_json(const shell::Monitor& monitor);

// An operation without arguments.
template<bool (shell::Window::*operation)()>
CommandReply window_operation(shell::AppHandle& app, const shell::Invoke& invoke)
{
    auto window = target_window(app, invoke);
    if (!window)
        return rejected(window.error().message);
    return carried_out(((**window).*operation)(), invoke);
}

// A setting read from the call's arguments (`Args`, its member `field`) and handed to `operation`.
template<typename Args, auto field, auto operation>
CommandReply window_set(shell::AppHandle& app, const shell::Invoke& invoke)
{
    auto window = target_window(app, invoke);
    if (!window)
        return rejected(window.error().message);
    auto args = decode_args<Args>(invoke.command, invoke.args);
    if (!args)
        return rejected(args.error().message);
    return carried_out(((**window).*operation)((*args).*field), invoke);
}

// A boolean setting, from the argument "value".
template<bool (shell::Window::*operation)(bool)>
CommandReply window_setting(shell::AppHandle& app, const shell::Invoke& invoke)
{
    return window_set<SettingArgs, &SettingArgs::value, operation>(app, invoke);
}

// A question about the window, answered as `write` puts it.
template<typename T, std::optional<T> (shell::Window::*read)() const, Json (*write)(const T&)>
CommandReply window_query(shell::AppHandle& app, const shell::Invoke& invoke)
{
    auto window = target_window(app, invoke);
    if (!window)
        return rejected(window.error().message);
    auto value = ((**window).*read)();
    if (!value)
        return cannot_answer(invoke);
    return resolved(write(*value));
}

CommandReply window_toggle_maximize(shell::AppHandle& app, const shell::Invoke& invoke);

CommandReply event_subscription(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply opener_open_url(shell::AppHandle& app, const shell::Invoke& invoke);
CommandReply app_version(shell::AppHandle& app, const shell::Invoke& invoke);

// Answered later, on the main loop, once the notification probe has answered.
void notification_is_permission_granted(shell::AppHandle& app, const shell::Invoke& invoke);
void notification_request_permission(shell::AppHandle& app, const shell::Invoke& invoke);

}
