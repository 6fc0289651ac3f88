/*
 * Runs the window, event, opener, notification and version commands that a page sends over the
 * bridge. run_shell_command checks the permission, finds the handler by its full command name and
 * passes it a ShellCall together with the resolver. Window commands are built from small adapters:
 * on_window picks the target, the action returns a Result, and settle turns that into the answer.
 * The other handlers settle the resolver themselves, the notification ones from a probe callback.
 */
#include "app/shell_commands.hpp"

#include "config/capabilities/main.hpp"
#include "config/context.hpp"
#include "lib/command_args.hpp"
#include "platform/notification_probe.hpp"
#include "shell/capability.hpp"

#include <algorithm>
#include <functional>
#include <map>

namespace tarvello::shell {

namespace {

// X11 carries window geometry in 16-bit fields.
constexpr int64_t kMinCoordinate = -32768;
// Together with the minimum this is the signed 16-bit range, so a position of -1920 is accepted
// and 40000 is rejected.
constexpr int64_t kMaxCoordinate = 32767;
constexpr int64_t kMaxDimension = 32767;

// The context of one call, made of references and a view into the caller's data. It is valid only
// while the handler runs, so a callback that may outlive the handler must copy what it needs
// instead of capturing the ShellCall.
struct ShellCall {
    AppHandle& app;
    Window& caller;
    const Permission& permission;
    std::string_view command;
    CommandArgs args;
};

using Handler = std::function<void(const ShellCall&, const Resolver&)>;

// Turns a Result into exactly one answer: the JSON value on success, only the message text of the
// error on failure.
void settle(const Resolver& resolver, const Result<Json>& result)
{
    if (result)
        resolver.resolve(*result);
    else
        resolver.reject(result.error().message);
}

Error failure(std::string message)
{
    return make_error("shell", std::move(message));
}

// The window an operation acts on: the one named by the optional "label" argument, else the
// calling window.
Result<Window*> target_window(const ShellCall& call, std::shared_ptr<Window>& holder)
{
    // The calling window is the default only when no label is found. A label that is there but
    // cannot be read as a string is an error, so a malformed call never acts on the caller by
    // accident.
    if (!call.args.value("label"))
        return &call.caller;
    auto label = call.args.string("label");
    if (!label)
        return label.error();
    // The holder belongs to the caller of this function and keeps the looked-up window alive after
    // the return; with a local shared_ptr the raw pointer could dangle.
    holder = call.app.get_window(*label);
    if (!holder)
        return failure("window " + *label + " not found");
    return holder.get();
}

// Runs `action` on the target window and settles with its answer.
template<typename Action>
Handler on_window(Action action)
{
    // The action is captured by value because the handler is stored in the static table, long
    // after on_window has returned.
    return [action](const ShellCall& call, const Resolver& resolver) {
        std::shared_ptr<Window> holder;
        auto window = target_window(call, holder);
        if (!window) {
            resolver.reject(window.error().message);
            return;
        }
        settle(resolver, action(call, **window));
    };
}

// Maps a window's yes or no to an answer: true resolves with JSON null, since there is nothing to
// return, and false becomes an error that names the command.
Result<Json> done(bool carried_out, const ShellCall& call)
{
    if (!carried_out)
        return failure("the window could not carry out " + std::string(call.command));
    return Json(nullptr);
}

// An operation without arguments.
Handler operation(bool (Window::*op)())
{
    return on_window([op](const ShellCall& call, Window& window) { return done((window.*op)(), call); });
}

// A boolean setting, from the argument "value".
Handler setting(bool (Window::*op)(bool))
{
    // The return type is spelled out because the two returns differ: one gives an Error, the other
    // a Result<Json>, and both must convert to the same type.
    return on_window([op](const ShellCall& call, Window& window) -> Result<Json> {
        auto value = call.args.boolean("value");
        if (!value)
            return value.error();
        return done((window.*op)(*value), call);
    });
}

template<typename T>
Result<Json> answer(const std::optional<T>& value, const ShellCall& call, std::function<Json(const T&)> write)
{
    // Tests whether there is an answer, not what it is: an optional holding false resolves as
    // false, while an empty optional is rejected.
    if (!value)
        return failure("the window cannot answer " + std::string(call.command));
    return write(*value);
}

// Builds the handler for a question from a const getter and a writer that turns its value into
// JSON. T is named in the table, as it cannot be deduced from a lambda or function passed as a
// std::function.
template<typename T>
Handler query(std::optional<T> (Window::*read)() const, std::function<Json(const T&)> write)
{
    return on_window([read, write](const ShellCall& call, Window& window) { return answer<T>((window.*read)(), call, write); });
}

Json position_json(const Position& position)
{
    return Json { { "x", position.x }, { "y", position.y } };
}

Json size_json(const Size& size)
{
    return Json { { "width", size.width }, { "height", size.height } };
}

Json monitor_json(const Monitor& monitor)
{
    // The keys are what the page reads, so "workArea" and "scaleFactor" keep their camel case
    // although the C++ members do not.
    return Json {
        { "name", monitor.name },
        { "position", position_json(monitor.position) },
        { "size", size_json(monitor.size) },
        { "workArea", { { "position", position_json(monitor.work_area_position) }, { "size", size_json(monitor.work_area_size) } } },
        { "scaleFactor", monitor.scale_factor },
    };
}

// Reads {width, height} under `key`, each from 1 to the largest window dimension.
Result<Size> size_argument(const ShellCall& call, std::string_view key)
{
    auto value = call.args.value(key);
    if (!value)
        return value.error();
    // The nested object gets a CommandArgs of its own so the same range checks apply. Its errors
    // are wrapped with the outer key: for {size: {width: 0, height: 600}} the width fails first
    // and the rejection is reported under "size".
    CommandArgs inner(call.command, *value);
    auto width = inner.integer("width", 1, kMaxDimension);
    if (!width)
        return call.args.invalid(key, width.error().message);
    auto height = inner.integer("height", 1, kMaxDimension);
    if (!height)
        return call.args.invalid(key, height.error().message);
    // The narrowing casts lose nothing, as both values already lie between 1 and 32767.
    return Size { static_cast<int>(*width), static_cast<int>(*height) };
}

// Works like size_argument, but negative values are allowed: a monitor to the left of or above the
// origin has negative coordinates.
Result<Position> position_argument(const ShellCall& call, std::string_view key)
{
    auto value = call.args.value(key);
    if (!value)
        return value.error();
    CommandArgs inner(call.command, *value);
    auto x = inner.integer("x", kMinCoordinate, kMaxCoordinate);
    if (!x)
        return call.args.invalid(key, x.error().message);
    auto y = inner.integer("y", kMinCoordinate, kMaxCoordinate);
    if (!y)
        return call.args.invalid(key, y.error().message);
    return Position { static_cast<int>(*x), static_cast<int>(*y) };
}

Result<Json> toggle_maximize(const ShellCall& call, Window& window)
{
    // The state is an optional. When the window cannot tell, the call is rejected rather than
    // treated as "not maximized", which could maximize a window that already is.
    auto maximized = window.is_maximized();
    if (!maximized)
        return failure("the window cannot answer " + std::string(call.command));
    return done(*maximized ? window.unmaximize() : window.maximize(), call);
}

Result<Json> set_size(const ShellCall& call, Window& window)
{
    auto size = size_argument(call, "size");
    if (!size)
        return size.error();
    return done(window.set_size(*size), call);
}

// {size: {width, height}} sets the smallest size; {size: null} removes it (the mini player).
Result<Json> set_min_size(const ShellCall& call, Window& window)
{
    // Only a size that is not given removes the limit. A malformed one, such as a width of 0, goes
    // on to size_argument, is rejected there and leaves the present limit as it was.
    if (!call.args.value("size"))
        return done(window.set_min_size(std::nullopt), call);
    auto size = size_argument(call, "size");
    if (!size)
        return size.error();
    return done(window.set_min_size(*size), call);
}

Result<Json> set_position(const ShellCall& call, Window& window)
{
    auto position = position_argument(call, "position");
    if (!position)
        return position.error();
    return done(window.set_position(*position), call);
}

// Event names are plain: letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name)
{
    // The empty name needs its own test because all_of is true for an empty range. The ranges are
    // compared directly, so the result does not depend on the locale: "player:track-1" passes, "a
    // b" does not.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':'
            || c == '_';
    });
}

// The host sends every event to the window's page and the page's bridge hands it to the
// listeners registered there, so a subscription only needs a well-formed name.
void event_subscription(const ShellCall& call, const Resolver& resolver)
{
    // Serves both listen and unlisten. No subscription is recorded on this side, so there is
    // nothing to remove either.
    auto event = call.args.string("event");
    if (!event) {
        resolver.reject(event.error().message);
        return;
    }
    if (!valid_event_name(*event)) {
        resolver.reject(call.args.invalid("event", "expected letters, digits, '-', '/', ':' or '_'").message);
        return;
    }
    resolver.resolve(nullptr);
}

void open_url(const ShellCall& call, const Resolver& resolver)
{
    auto url = call.args.string("url");
    if (!url) {
        resolver.reject(url.error().message);
        return;
    }
    // A permission without a URL scope allows no URL at all. The parse inside this branch only
    // picks the message: a URL that does not parse gets the parser's own error, one that parses
    // gets the text about its host.
    if (!call.permission.url_scope || !url_in_scope(*call.permission.url_scope, *url)) {
        auto parsed = parse_https_url(*url);
        resolver.reject(parsed ? "The URL is not allowed: its host is not on the list of sites the app may open." : parsed.error().message);
        return;
    }
    // Reached only by a URL inside the scope; keep the check above ahead of this call.
    auto opened = call.app.opener().open_url(*url);
    if (!opened) {
        resolver.reject(opened.error().message);
        return;
    }
    resolver.resolve(nullptr);
}

// Notifications are allowed exactly when the desktop has a notification service.
void is_permission_granted(const ShellCall& call, const Resolver& resolver)
{
    // The resolver is captured by copy because the answer may come after this function has
    // returned, when the ShellCall is gone.
    call.app.state<platform::NotificationProbe>().probe([resolver](bool available) { resolver.resolve(available); });
}

void request_permission(const ShellCall& call, const Resolver& resolver)
{
    // Uses the same probe but answers in words, "granted" or "denied", where is_permission_granted
    // answers with a boolean. No prompt is shown to the user.
    call.app.state<platform::NotificationProbe>().probe([resolver](bool available) { resolver.resolve(available ? "granted" : "denied"); });
}

void app_version(const ShellCall& call, const Resolver& resolver)
{
    resolver.resolve(call.app.context().version);
}

const std::map<std::string_view, Handler>& handlers()
{
    // Built on the first call and kept for the run. The string_view keys stay valid because they
    // point at literals; a key made from a temporary string would dangle. Both toggle_maximize
    // names share one action.
    static const std::map<std::string_view, Handler> table {
        { "plugin:app|version", app_version },
        { "plugin:event|listen", event_subscription },
        { "plugin:event|unlisten", event_subscription },
        { "plugin:opener|open_url", open_url },
        { "plugin:notification|is_permission_granted", is_permission_granted },
        { "plugin:notification|request_permission", request_permission },
        { "plugin:window|minimize", operation(&Window::minimize) },
        { "plugin:window|maximize", operation(&Window::maximize) },
        { "plugin:window|unmaximize", operation(&Window::unmaximize) },
        { "plugin:window|toggle_maximize", on_window(toggle_maximize) },
        { "plugin:window|internal_toggle_maximize", on_window(toggle_maximize) },
        { "plugin:window|close", operation(&Window::close) },
        { "plugin:window|hide", operation(&Window::hide) },
        { "plugin:window|show", operation(&Window::show) },
        { "plugin:window|set_focus", operation(&Window::set_focus) },
        { "plugin:window|center", operation(&Window::center) },
        { "plugin:window|start_dragging", operation(&Window::start_dragging) },
        { "plugin:window|set_fullscreen", setting(&Window::set_fullscreen) },
        { "plugin:window|set_resizable", setting(&Window::set_resizable) },
        { "plugin:window|set_always_on_top", setting(&Window::set_always_on_top) },
        { "plugin:window|set_size", on_window(set_size) },
        { "plugin:window|set_min_size", on_window(set_min_size) },
        { "plugin:window|set_position", on_window(set_position) },
        { "plugin:window|is_maximized", query<bool>(&Window::is_maximized, [](const bool& v) { return Json(v); }) },
        { "plugin:window|is_fullscreen", query<bool>(&Window::is_fullscreen, [](const bool& v) { return Json(v); }) },
        { "plugin:window|outer_position", query<Position>(&Window::outer_position, position_json) },
        { "plugin:window|outer_size", query<Size>(&Window::outer_size, size_json) },
        { "plugin:window|current_monitor", query<Monitor>(&Window::current_monitor, monitor_json) },
    };
    return table;
}

}

bool is_shell_command(std::string_view command)
{
    // Looks at the prefix alone, so an unknown plugin command also counts as a shell command and
    // is turned down in run_shell_command.
    return command.starts_with("plugin:");
}

void run_shell_command(AppHandle& app, Window& window, const BridgeCall& call, const Resolver& resolver)
{
    // Comes before the table lookup, so a command that is not granted gets the permission error
    // whether or not a handler exists for it.
    auto permission = check_command(config::main_capability(), window.label(), call.command);
    if (!permission) {
        resolver.reject(permission.error().message);
        return;
    }
    auto handler = handlers().find(call.command);
    if (handler == handlers().end()) {
        resolver.reject("command " + call.command + " is not available in this application");
        return;
    }
    // The ShellCall is a temporary that lives until the handler returns.
    handler->second(ShellCall { app, window, **permission, call.command, CommandArgs(call.command, call.args) }, resolver);
}

}
