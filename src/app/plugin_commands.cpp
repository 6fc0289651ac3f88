/*
 * Carries out plugin commands: window actions, event subscriptions, opening links, the app's
 * version and the notification questions. `target_window` finds the window to act on, and
 * `carried_out`, `cannot_answer` and the JSON writers shape what the window reports into replies.
 * The two notification bodies return no reply; they keep the resolver and settle the call from the
 * probe's callback.
 */
#include "app/plugin_commands.hpp"

#include "config/capabilities/main.hpp"
#include "config/context.hpp"
#include "lib/ascii.hpp"
#include "media/media.hpp"
#include "window/window.hpp"
#include "platform/notification_probe.hpp"
#include "shell/capability.hpp"

#include <algorithm>

namespace tarvello {

namespace {

using shell::AppHandle;
using shell::Invoke;
using shell::Window;

constexpr std::string_view kListenCommand = "plugin:event|listen";

// Event names are plain: letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name)
{
    // `all_of` is true for an empty range, so emptiness needs its own test. "media:next" passes,
    // while "media next" fails at the space.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return is_ascii_alnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

}

// Only a call without a label falls back to the calling window. A label that matches no window is
// an error, so a mistyped name does not act on the caller instead. A successful result holds a
// non-null pointer, which callers dereference without a test.
Result<std::shared_ptr<Window>> target_window(AppHandle& app, const Invoke& invoke)
{
    auto args = decode_args<TargetArgs>(invoke.command, invoke.args);
    if (!args)
        return args.error();
    if (!args->label) {
        auto caller = app.get_window(invoke.window_label);
        if (!caller)
            return make_error("shell", "the window that called " + invoke.command + " is gone");
        return caller;
    }
    auto window = app.get_window(*args->label);
    if (!window)
        return make_error("shell", "window " + *args->label + " not found");
    return window;
}

CommandReply carried_out(bool done, const Invoke& invoke)
{
    if (!done)
        return rejected("the window could not carry out " + invoke.command);
    return resolved(nullptr);
}

CommandReply cannot_answer(const Invoke& invoke)
{
    return rejected("the window cannot answer " + invoke.command);
}

Json bool_json(const bool& value)
{
    return Json(value);
}

Json position_json(const shell::Position& position)
{
    return Json { { "x", position.x }, { "y", position.y } };
}

Json size_json(const shell::Size& size)
{
    return Json { { "width", size.width }, { "height", size.height } };
}

Json monitor_json(const shell::Monitor& monitor)
{
    // `workArea` repeats the position and size shape one level down, so the page can read both
    // rectangles alike.
    return Json {
        { "name", monitor.name },
        { "position", position_json(monitor.position) },
        { "size", size_json(monitor.size) },
        { "workArea", { { "position", position_json(monitor.work_area_position) }, { "size", size_json(monitor.work_area_size) } } },
        { "scaleFactor", monitor.scale_factor },
    };
}

CommandReply window_toggle_maximize(AppHandle& app, const Invoke& invoke)
{
    auto window = target_window(app, invoke);
    if (!window)
        return rejected(window.error().message);
    auto maximized = (*window)->is_maximized();
    // An empty answer means the state is unknown. Either action would then be a guess, so the call
    // is rejected before the window is touched.
    if (!maximized)
        return cannot_answer(invoke);
    // `*maximized` is the state itself, not a test for its presence: true restores the window,
    // false maximizes it.
    return carried_out(*maximized ? (*window)->unmaximize() : (*window)->maximize(), invoke);
}

// The host sends every event to the window's page and the page's bridge hands it to the
// listeners registered there, so a subscription only needs a well-formed name. The one the
// host waits for is the main page's first subscription to the media commands, which releases
// the presses held for it.
CommandReply event_subscription(AppHandle& app, const Invoke& invoke)
{
    auto args = decode_args<EventArgs>(invoke.command, invoke.args);
    if (!args)
        return rejected(args.error().message);
    if (!valid_event_name(args->event))
        return rejected(CommandArgs(invoke.command, invoke.args).invalid("event", "expected letters, digits, '-', '/', ':' or '_'").message);
    // Unlisten shares this body, so the command's name is compared too; without that, ending a
    // subscription would also release the held presses. Other events and other windows simply get
    // null.
    if (invoke.command == kListenCommand && args->event == media::kMediaCommandEvent && invoke.window_label == kMainWindow)
        media::page_listens_for_media_commands(app);
    return resolved(nullptr);
}

CommandReply opener_open_url(AppHandle& app, const Invoke& invoke)
{
    auto args = decode_args<UrlArgs>(invoke.command, invoke.args);
    if (!args)
        return rejected(args.error().message);
    // The dispatcher let the call through, so the window holds this permission; its scope decides.
    auto permission = shell::check_command(config::main_capability(), invoke.window_label, invoke.command);
    if (!permission)
        return rejected(permission.error().message);
    const auto& scope = (*permission)->url_scope;
    // A permission without a scope refuses every URL; a missing scope does not mean that all are
    // allowed.
    if (!scope || !shell::url_in_scope(*scope, args->url)) {
        // Parsed only to choose the message: a URL the parser refuses gets the parser's own
        // reason, and one it accepts gets the sentence about the host.
        auto parsed = shell::parse_https_url(args->url);
        return rejected(parsed ? "The URL is not allowed: its host is not on the list of sites the app may open." : parsed.error().message);
    }
    auto opened = app.opener().open_url(args->url);
    if (!opened)
        return rejected(opened.error().message);
    return resolved(nullptr);
}

CommandReply app_version(AppHandle& app, const Invoke&)
{
    return resolved(app.context().version);
}

// Notifications are allowed exactly when the desktop has a notification service.
void notification_is_permission_granted(AppHandle& app, const Invoke& invoke)
{
    // The resolver is copied into the callback because `invoke` is a reference to the dispatcher's
    // own parameter, which is gone once the dispatcher returns.
    app.state<platform::NotificationProbe>().probe([resolver = invoke.resolver](bool available) { resolver.resolve(available); });
}

// Shows no prompt: the same probe decides, and the answer is the text "granted" or "denied" where
// the other question gives true or false.
void notification_request_permission(AppHandle& app, const Invoke& invoke)
{
    app.state<platform::NotificationProbe>().probe(
        [resolver = invoke.resolver](bool available) { resolver.resolve(available ? "granted" : "denied"); });
}

}
