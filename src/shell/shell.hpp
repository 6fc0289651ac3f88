#pragma once

// The web-view shell: what the host's modules see of the window, the page and the application.
//
// Thread rules, once for the whole file:
// - `Window` methods, navigation hooks, window-event handlers, the setup hook, the
//   single-instance callback and synchronous commands run on the main thread only.
// - `Window::emit`, `AppHandle::emit`, `AppHandle::run_on_main`, `Resolver` and `SchemeResponder`
//   may be called from any thread: they hop to the main thread themselves.
//
// No GLib, GTK or WebKit type appears here; the GTK backend lives in the shell's .cpp files.

#include "lib/headers.hpp"
#include "lib/json.hpp"
#include "lib/result.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace tarvello::config {
struct Context;
}

namespace tarvello::shell {

class Runtime;
class AssetScope;

enum class Theme {
    Light,
    Dark,
};

struct Rgba {
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
    uint8_t alpha { 255 };

    bool operator==(const Rgba&) const = default;
};

struct Position {
    int x { 0 };
    int y { 0 };
};

struct Size {
    int width { 0 };
    int height { 0 };
};

struct Monitor {
    std::string name;
    Position position;
    Size size;
    Position work_area_position;
    Size work_area_size;
    double scale_factor { 1.0 };
};

enum class ResizeEdge {
    North,
    South,
    East,
    West,
    NorthEast,
    NorthWest,
    SouthEast,
    SouthWest,
};

// One top-level window with its web view. Operations answer false or nullopt when they could
// not be carried out (the window is gone, the window manager refused).
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual bool show() = 0;
    virtual bool hide() = 0;
    virtual bool minimize() = 0;
    virtual bool unminimize() = 0;
    virtual bool maximize() = 0;
    virtual bool unmaximize() = 0;
    virtual bool set_focus() = 0;
    virtual bool close() = 0;
    virtual bool center() = 0;
    virtual bool set_fullscreen(bool fullscreen) = 0;
    virtual bool set_size(Size size) = 0;
    virtual bool set_min_size(std::optional<Size> size) = 0;
    virtual bool set_position(Position position) = 0;
    virtual bool set_resizable(bool resizable) = 0;
    virtual bool set_always_on_top(bool on_top) = 0;
    virtual bool start_dragging() = 0;
    virtual bool start_resize_dragging(ResizeEdge edge) = 0;
    virtual bool set_theme(Theme theme) = 0;
    virtual bool set_background_color(Rgba color) = 0;

    virtual std::optional<bool> is_visible() const = 0;
    virtual std::optional<bool> is_minimized() const = 0;
    virtual std::optional<bool> is_maximized() const = 0;
    virtual std::optional<bool> is_fullscreen() const = 0;
    virtual std::optional<bool> is_focused() const = 0;
    virtual std::optional<Position> outer_position() const = 0;
    virtual std::optional<Size> outer_size() const = 0;
    virtual std::optional<Size> inner_size() const = 0;
    virtual std::optional<Monitor> current_monitor() const = 0;

    // Sends a host event to this window's page. Any thread; answers false when the page can no
    // longer be reached (the web view is gone).
    virtual bool emit(std::string_view event, const Json& payload) = 0;
};

// A call of a command from the page. `args` is the JSON object the page passed.
// What the page's promise is rejected with when a command's every resolver is dropped unsettled.
inline constexpr std::string_view kUnansweredCommand = "The host dropped the command without answering.";

class Resolver {
public:
    using Reply = std::function<void(bool ok, Json value)>;

    Resolver() = default;
    explicit Resolver(Reply reply);

    // Settle the page's promise. Any thread; only the first call counts. Dropping the last copy
    // unsettled rejects it with kUnansweredCommand.
    void resolve(Json value) const;
    void reject(Json value) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

struct Invoke {
    std::string command;
    Json args;
    std::string window_label;
    Resolver resolver;
};

using tarvello::find_header;
using tarvello::HeaderField;
using tarvello::Headers;

struct SchemeRequest {
    std::string method;
    std::string uri;
    Headers headers;
    std::string body;
};

// A file to stream as the body: `length` bytes from `offset`.
struct FileBody {
    std::filesystem::path path;
    uint64_t offset { 0 };
    uint64_t length { 0 };
};

struct SchemeResponse {
    int status { 200 };
    Headers headers;
    std::string body;
    std::optional<FileBody> file;
};

class SchemeResponder {
public:
    using Respond = std::function<void(SchemeResponse)>;

    SchemeResponder() = default;
    explicit SchemeResponder(Respond respond);

    // Answers the request. Any thread; only the first call counts.
    void respond(SchemeResponse response) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

class AppHandle;

using InvokeHandler = std::function<void(AppHandle&, Invoke)>;
using SchemeHandler = std::function<void(AppHandle&, SchemeRequest, SchemeResponder)>;
using SetupHook = std::function<Result<void>(AppHandle&)>;
using SecondInstanceHandler = std::function<void(AppHandle&, std::vector<std::string> args, std::string cwd)>;
// Answers whether the window may navigate to the URL.
using NavigationHook = std::function<bool(AppHandle&, Window&, const std::string& url)>;

enum class WindowEventKind {
    CloseRequested,
    Destroyed,
    Focused,
    Unfocused,
    Resized,
    Moved,
};

struct WindowEvent {
    WindowEventKind kind;
    // A close request goes ahead unless a handler sets this.
    bool* prevent_close { nullptr };
};
using WindowEventHandler = std::function<void(AppHandle&, Window&, WindowEvent&)>;

enum class PluginKind {
    SingleInstance,
    DeepLink,
    Own,
    Opener,
    Notification,
    OsInfo,
    Process,
};

struct Plugin {
    PluginKind kind;
    std::string name;
    SecondInstanceHandler on_second_instance;
    NavigationHook on_navigation;
};

Plugin single_instance_plugin(SecondInstanceHandler on_second_instance);
Plugin deep_link_plugin();
Plugin own_plugin(std::string name, NavigationHook on_navigation);
Plugin opener_plugin();
Plugin notification_plugin();
Plugin os_info_plugin();
Plugin process_plugin();

// The links of the configured schemes that the program was started with, and the new links that
// arrive while it runs.
class DeepLinks {
public:
    virtual ~DeepLinks() = default;
    virtual std::vector<std::string> current() const = 0;
    // Called on the main thread with every batch of new links.
    virtual void on_open_urls(std::function<void(std::vector<std::string>)> handler) = 0;
    // Lets the plugin read a second start's arguments; it announces a link that is their only one.
    virtual void handle_cli_arguments(const std::vector<std::string>& args) = 0;
};

// Opens URLs with the desktop's default handler (never through a shell).
class Opener {
public:
    virtual ~Opener() = default;
    virtual Result<void> open_url(const std::string& url) = 0;
};

// Called on the main thread when a window's main frame starts loading a new document (the first
// load, a reload or a navigation); whatever the previous document listened for is gone.
using PageLoadHandler = std::function<void(Window&)>;

// The running application as commands, hooks and tasks see it. Lives for the whole run.
class AppHandle {
public:
    virtual ~AppHandle() = default;

    virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
    virtual Runtime& runtime() = 0;
    virtual const config::Context& context() const = 0;
    virtual AssetScope& asset_scope() = 0;
    virtual DeepLinks& deep_links() = 0;
    virtual Opener& opener() = 0;

    // The per-user data folder of the application; empty when it cannot be resolved.
    virtual std::filesystem::path app_local_data_dir() const = 0;

    // Runs `task` on the main thread. Any thread; from the main thread it runs before returning.
    virtual void run_on_main(std::function<void()> task) = 0;

    // Ends the process with `code` after closing the web views, letting WebKit write what the
    // page stored, and leaving the event loop. Implies `begin_quit`.
    virtual void exit(int code) = 0;

    // Marks the program as on its way out (the page has been told; `exit` follows). A second
    // start from then on is not taken over, since this process would end under it: it is told to
    // wait for this one to end and start afresh. Main thread. A test double may ignore it.
    virtual void begin_quit() { }

    // Adds a listener for page loads of every window. Main thread. A shell without page loads
    // (a test double) may ignore it.
    virtual void on_page_load_started(PageLoadHandler handler) { (void)handler; }

    // Adds a listener for a window whose web process ended under it, called before its page is
    // loaded again (or the error page shown). Main thread. A test double may ignore it.
    virtual void on_web_process_ended(PageLoadHandler handler) { (void)handler; }

    // Emits to the window labelled `label`; false when there is no such window or it is gone.
    bool emit_to(std::string_view label, std::string_view event, const Json& payload);

    template<typename T>
    T& state()
    {
        return *static_cast<T*>(state_ptr(typeid(T)));
    }

protected:
    // The managed state registered for that type; registering every type a module asks for is
    // the builder's job, so a miss is a programming error and aborts.
    virtual void* state_ptr(std::type_index type) = 0;
};

// Collects what the application is made of before it is built.
class AppBuilder {
public:
    virtual ~AppBuilder() = default;

    virtual AppBuilder& plugin(Plugin plugin) = 0;
    virtual AppBuilder& register_asynchronous_uri_scheme_protocol(std::string scheme, SchemeHandler handler) = 0;
    virtual AppBuilder& manage_state(std::type_index type, std::string name, std::shared_ptr<void> value) = 0;
    virtual AppBuilder& invoke_handler(InvokeHandler handler) = 0;
    virtual AppBuilder& setup(SetupHook hook) = 0;
    virtual AppBuilder& on_window_event(WindowEventHandler handler) = 0;

    template<typename T>
    AppBuilder& manage(std::string name, std::shared_ptr<T> value)
    {
        return manage_state(typeid(T), std::move(name), std::static_pointer_cast<void>(std::move(value)));
    }
};

}
