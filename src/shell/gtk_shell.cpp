#include "shell/gtk_shell.hpp"

#include "config/build_settings.hpp"
#include "shell/bridge.hpp"
#include "shell/file_range_stream.hpp"
#include "shell/gtk_internal.hpp"
#include "shell/page_recovery.hpp"
#include "shell/protocols.hpp"
#include "shell/runtime.hpp"
#include "shell/test_control.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unordered_map>

namespace tarvello::shell {

namespace {

struct SchemeEntry {
    GtkShell::Impl* shell;
    SchemeHandler handler;
};

// Reads what WebKit hands over of a scheme request. The body, when there is one, is already in
// memory in the UI process, so reading it here does not wait on the network.
SchemeRequest read_scheme_request(WebKitURISchemeRequest* request)
{
    SchemeRequest out;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    out.method = method ? method : "GET";
    out.uri = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value))
            out.headers.push_back({ name, value });
    }
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
        char buffer[16384];
        gssize read = 0;
        while ((read = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr)) > 0)
            out.body.append(buffer, static_cast<size_t>(read));
        g_object_unref(body);
    }
    return out;
}

// The body stream of a response, and its length (-1 when unknown).
std::pair<GInputStream*, gint64> body_stream(const SchemeResponse& response)
{
    if (!response.file) {
        GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        return { stream, static_cast<gint64>(response.body.size()) };
    }
    const auto& file = *response.file;
    GInputStream* stream = open_file_range(file.path, file.offset, file.length);
    if (!stream)
        return { g_memory_input_stream_new(), 0 };
    return { stream, static_cast<gint64>(file.length) };
}

void finish_scheme_request(WebKitURISchemeRequest* request, const SchemeResponse& response)
{
    auto [stream, length] = body_stream(response);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& field : response.headers) {
        if (g_ascii_strcasecmp(field.name.c_str(), "content-type") == 0)
            webkit_uri_scheme_response_set_content_type(answer, field.value.c_str());
        soup_message_headers_append(headers, field.name.c_str(), field.value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
}

std::filesystem::path data_dir_for(const std::string& identifier)
{
    const char* base = g_get_user_data_dir();
    if (!base || !*base || identifier.empty())
        return {};
    return std::filesystem::path(base) / identifier;
}

// How long a quit waits for WebKit's network process to write what it holds and end. A process
// that hangs must not keep the app from quitting.
constexpr gint64 kStorageWriterWaitUs = 5 * G_USEC_PER_SEC;
constexpr guint kStorageWriterPollMs = 20;

// What a quitting instance answers a second start, which then waits for it to end and starts
// afresh (the value of EX_TEMPFAIL: "try again later"). A hand-over that reaches no instance, as
// when the instance leaves before it answers, ends the call with 1, and is tried again as well.
constexpr int kStartAfreshStatus = 75;
constexpr int kHandOverFailedStatus = 1;
// How long a start keeps trying: an instance's quit takes the page's grace period and the
// storage wait above, and a start must not hang on one that never ends.
constexpr gint64 kStartAfreshWaitUs = 30 * G_USEC_PER_SEC;
constexpr gulong kStartAfreshRetryUs = 100 * 1000;

// WebKit's network process, which keeps what pages store, is a child of this process (its name
// is cut to 15 characters).
std::vector<pid_t> web_storage_writers()
{
    std::vector<pid_t> writers;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t pid = 0;
        while (children >> pid) {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
            if (name.rfind("WebKitNetwork", 0) == 0)
                writers.push_back(pid);
        }
    }
    return writers;
}

// False once `pid` has ended, whether or not it has been reaped yet.
bool process_running(pid_t pid)
{
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
    auto end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos || end_of_name + 2 >= stat.size())
        return false;
    char state = stat[end_of_name + 2];
    return state != 'Z' && state != 'X';
}

class LinkPlugin final : public DeepLinks {
public:
    void set_schemes(std::vector<std::string> schemes) { m_schemes = std::move(schemes); }
    void set_start_arguments(std::vector<std::string> args) { m_start_arguments = std::move(args); }

    std::vector<std::string> current() const override
    {
        std::vector<std::string> links;
        for (size_t i = 1; i < m_start_arguments.size(); ++i) {
            if (is_link(m_start_arguments[i]))
                links.push_back(m_start_arguments[i]);
        }
        return links;
    }

    void on_open_urls(std::function<void(std::vector<std::string>)> handler) override { m_handlers.push_back(std::move(handler)); }

    void handle_cli_arguments(const std::vector<std::string>& args) override
    {
        // The program path comes first; a link is announced when it is the only argument after it.
        if (args.size() != 2 || !is_link(args[1]))
            return;
        for (const auto& handler : m_handlers)
            handler({ args[1] });
    }

private:
    bool is_link(const std::string& argument) const
    {
        for (const auto& scheme : m_schemes) {
            if (argument.size() > scheme.size() + 1 && g_ascii_strncasecmp(argument.c_str(), scheme.c_str(), scheme.size()) == 0
                && argument[scheme.size()] == ':')
                return true;
        }
        return false;
    }

    std::vector<std::string> m_schemes;
    std::vector<std::string> m_start_arguments;
    std::vector<std::function<void(std::vector<std::string>)>> m_handlers;
};

// WebKit's web processes publish an MPRIS player of their own for any audio the page plays, and
// it would answer the media keys beside the host's player. They find the session bus through the
// environment they inherit, so once this process holds its own connection (which every GDBus user
// here shares) the variable points nowhere; programs the host opens get the bus back through their
// launch context. Answers the address children should see, nullopt when it was not set.
std::optional<std::string> hide_session_bus_from_web_processes()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> original = address ? std::optional<std::string>(address) : std::nullopt;
    if (bus) {
        g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
        // The connection stays referenced for the whole run, so later look-ups get this one.
    }
    return original;
}

class GioOpener final : public Opener {
public:
    void set_session_bus_address(std::optional<std::string> address)
    {
        m_bus_address = std::move(address);
        m_restore_bus = true;
    }

    Result<void> open_url(const std::string& url) override
    {
        GObjectPtr<GAppLaunchContext> launch(g_app_launch_context_new());
        if (m_restore_bus) {
            if (m_bus_address)
                g_app_launch_context_setenv(launch.get(), "DBUS_SESSION_BUS_ADDRESS", m_bus_address->c_str());
            else
                g_app_launch_context_unsetenv(launch.get(), "DBUS_SESSION_BUS_ADDRESS");
        }
        g_autoptr(GError) error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), launch.get(), &error))
            return make_error("opener", error ? error->message : "no application opens this address");
        return {};
    }

private:
    std::optional<std::string> m_bus_address;
    bool m_restore_bus { false };
};

}

class GtkShell::Impl final : public AppHandle {
public:
    explicit Impl(config::Context context)
        : m_context(std::move(context))
        , m_data_dir(data_dir_for(m_context.identifier))
    {
        m_links.set_schemes(m_context.deep_link_schemes);
    }

    ~Impl() override
    {
        close_web_engine();
        if (m_runtime)
            m_runtime->stop();
        g_clear_object(&m_application);
    }

    // AppHandle
    std::shared_ptr<Window> get_window(std::string_view label) override
    {
        auto found = m_windows.find(std::string(label));
        if (found == m_windows.end() || !found->second->alive())
            return nullptr;
        return found->second;
    }
    Runtime& runtime() override { return *m_runtime; }
    const config::Context& context() const override { return m_context; }
    AssetScope& asset_scope() override { return m_asset_scope; }
    DeepLinks& deep_links() override { return m_links; }
    Opener& opener() override { return m_opener; }
    std::filesystem::path app_local_data_dir() const override { return m_data_dir; }
    void run_on_main(std::function<void()> task) override { invoke_on_main(std::move(task)); }

    void exit(int code) override
    {
        run_on_main([this, code] {
            if (m_leaving)
                return;
            m_leaving = true;
            m_quitting = true;
            m_exit_code = code;
            leave();
        });
    }

    void begin_quit() override { m_quitting = true; }

    void on_page_load_started(PageLoadHandler handler) override { m_page_load_handlers.push_back(std::move(handler)); }

    void* state_ptr(std::type_index type) override
    {
        auto found = m_states.find(type);
        if (found == m_states.end()) {
            std::fprintf(stderr, "managed state %s was never registered\n", type.name());
            std::abort();
        }
        return found->second.get();
    }

    // Registrations
    std::vector<Plugin> plugins;
    std::vector<std::pair<std::string, SchemeHandler>> schemes;
    std::map<std::type_index, std::shared_ptr<void>> m_states;
    InvokeHandler invoke_handler;
    SetupHook setup_hook;
    WindowEventHandler window_event_handler;

    Result<int> run(int argc, char** argv);

    const std::vector<std::vector<std::string>>& second_instance_log() const { return m_second_instances; }
    std::shared_ptr<GtkWindowImpl> main_window() const
    {
        auto found = m_windows.find(m_context.main_window.label);
        return found == m_windows.end() ? nullptr : found->second;
    }

private:
    static void on_startup(GApplication*, gpointer self);
    static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self);
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer entry);

    void startup();
    void leave();
    static gboolean on_leave_poll(gpointer self);
    void close_web_engine();
    void create_web_context();
    void create_main_window();
    void handle_message(GtkWindowImpl& window, Json message, Resolver resolver);
    void recover_page(GtkWindowImpl& window);
    bool allow_navigation(GtkWindowImpl& window, const std::string& url);

    config::Context m_context;
    std::filesystem::path m_data_dir;
    std::unique_ptr<Runtime> m_runtime;
    AssetScope m_asset_scope;
    LinkPlugin m_links;
    GioOpener m_opener;
    GtkApplication* m_application { nullptr };
    WebKitWebContext* m_web_context { nullptr };
    std::vector<std::unique_ptr<SchemeEntry>> m_scheme_entries;
    std::map<std::string, std::shared_ptr<GtkWindowImpl>> m_windows;
    std::string m_nonce { make_bridge_nonce() };
    std::vector<std::vector<std::string>> m_second_instances;
    std::vector<PageLoadHandler> m_page_load_handlers;
    PageRecoveryGuard m_page_recovery;
    std::unique_ptr<TestControl> m_test_control;
    std::optional<Error> m_startup_error;
    int m_exit_code { 0 };
    // Main thread. This instance started (the first one); a quit has begun; `exit` is under way.
    bool m_started { false };
    bool m_quitting { false };
    bool m_leaving { false };
    std::vector<pid_t> m_storage_writers;
    gint64 m_leave_deadline { 0 };
};

Result<int> GtkShell::Impl::run(int argc, char** argv)
{
    m_links.set_start_arguments(std::vector<std::string>(argv, argv + argc));
    const char* id = g_application_id_is_valid(m_context.identifier.c_str()) ? m_context.identifier.c_str() : nullptr;
    gint64 deadline = g_get_monotonic_time() + kStartAfreshWaitUs;
    int status = 0;
    for (;;) {
        m_application = gtk_application_new(id, G_APPLICATION_HANDLES_COMMAND_LINE);
        g_signal_connect(m_application, "startup", G_CALLBACK(on_startup), this);
        g_signal_connect(m_application, "command-line", G_CALLBACK(on_command_line), this);
        status = g_application_run(G_APPLICATION(m_application), argc, argv);
        // A start handed to an instance that is quitting was not taken: once that instance has
        // let go of the name, this start becomes the instance.
        bool not_taken = !m_started && (status == kStartAfreshStatus || status == kHandOverFailedStatus);
        if (!not_taken || g_get_monotonic_time() >= deadline)
            break;
        g_clear_object(&m_application);
        g_usleep(kStartAfreshRetryUs);
    }
    close_web_engine();
    if (m_startup_error)
        return *m_startup_error;
    return status != 0 ? status : m_exit_code;
}

void GtkShell::Impl::on_startup(GApplication* application, gpointer self)
{
    // Only the first instance gets here; a second start is answered in on_command_line.
    g_application_hold(application);
    static_cast<Impl*>(self)->m_started = true;
    static_cast<Impl*>(self)->startup();
}

int GtkShell::Impl::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self)
{
    auto* shell = static_cast<Impl*>(self);
    if (!g_application_command_line_get_is_remote(command_line))
        return 0;
    // This process ends soon whatever the start asks for; it starts afresh instead.
    if (shell->m_quitting)
        return kStartAfreshStatus;
    int argc = 0;
    g_auto(GStrv) argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    const char* cwd = g_application_command_line_get_cwd(command_line);
    shell->m_second_instances.push_back(args);
    for (const auto& plugin : shell->plugins) {
        if (plugin.on_second_instance)
            plugin.on_second_instance(*shell, args, cwd ? cwd : "");
    }
    return 0;
}

void GtkShell::Impl::startup()
{
    m_opener.set_session_bus_address(hide_session_bus_from_web_processes());
    m_runtime = std::make_unique<Runtime>();
    create_web_context();
    create_main_window();
    if (setup_hook) {
        if (auto result = setup_hook(*this); !result) {
            m_startup_error = result.error();
            g_application_quit(G_APPLICATION(m_application));
            return;
        }
    }
    if constexpr (config::build::kTestHooks) {
        if (const char* path = g_getenv("TARVELLO_TEST_CONTROL"))
            m_test_control = TestControl::start(path, *this, [this] { return main_window(); }, [this] { return m_second_instances; });
    }
}

// WebKit's network process keeps what pages store (local storage, cookies) and writes it to disk
// a little later, or when the connection to this process closes; it ends once it has written it.
// Leaving while it still writes loses the last values whenever the session ends the whole process
// group with us. So the quit closes the web views and the web context, which closes that
// connection, and leaves the main loop once that process has ended, or after a bounded time.
// The loop runs meanwhile and the instance keeps its name until then: a start that comes is told
// to start afresh (above), and the instance it becomes never reads the stored state before this
// one has written it.
void GtkShell::Impl::leave()
{
    m_storage_writers = web_storage_writers();
    for (auto& [label, window] : m_windows)
        window->destroy();
    g_clear_object(&m_web_context);
    m_leave_deadline = g_get_monotonic_time() + kStorageWriterWaitUs;
    g_timeout_add(kStorageWriterPollMs, on_leave_poll, this);
}

gboolean GtkShell::Impl::on_leave_poll(gpointer data)
{
    auto* self = static_cast<Impl*>(data);
    bool writing = std::any_of(self->m_storage_writers.begin(), self->m_storage_writers.end(), process_running);
    if (writing && g_get_monotonic_time() < self->m_leave_deadline)
        return G_SOURCE_CONTINUE;
    if (self->m_application) {
        g_application_release(G_APPLICATION(self->m_application));
        g_application_quit(G_APPLICATION(self->m_application));
    }
    return G_SOURCE_REMOVE;
}

// The same for a run that ends without `exit` (a failed start-up), once the loop is left.
void GtkShell::Impl::close_web_engine()
{
    auto writers = web_storage_writers();
    for (auto& [label, window] : m_windows)
        window->destroy();
    m_windows.clear();
    if (!m_web_context)
        return;
    g_clear_object(&m_web_context);
    gint64 deadline = g_get_monotonic_time() + kStorageWriterWaitUs;
    auto running = [&writers] { return std::any_of(writers.begin(), writers.end(), process_running); };
    while (running() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(5000);
    }
}

void GtkShell::Impl::create_web_context()
{
    auto data = m_data_dir.empty() ? std::filesystem::path() : m_data_dir / "webview";
    auto cache = std::filesystem::path(g_get_user_cache_dir()) / m_context.identifier / "webview";
    GObjectPtr<WebKitWebsiteDataManager> manager(data.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    m_web_context = webkit_web_context_new_with_website_data_manager(manager.get());

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
    for (const char* scheme : { "app", "api", "asset" }) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }

    // Desktop notifications: our own page may show them from the start; no other origin is
    // listed, so any other asks and is refused by the window's permission handler.
    WebKitSecurityOrigin* page = webkit_security_origin_new("app", "localhost", 0);
    GList* allowed = g_list_append(nullptr, page);
    webkit_web_context_initialize_notification_permissions(m_web_context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(page);

    auto add = [this](std::string scheme, SchemeHandler handler) {
        auto& entry = m_scheme_entries.emplace_back(std::make_unique<SchemeEntry>(SchemeEntry { this, std::move(handler) }));
        webkit_web_context_register_uri_scheme(m_web_context, scheme.c_str(), on_scheme_request, entry.get(), nullptr);
    };
    add("app", [](AppHandle& app, SchemeRequest request, SchemeResponder responder) {
        responder.respond(serve_page_request(request, embedded_page_files(), app.context().content_security_policy));
    });
    add("asset", [](AppHandle& app, SchemeRequest request, SchemeResponder responder) {
        responder.respond(serve_asset_request(request, app.asset_scope()));
    });
    for (auto& [scheme, handler] : schemes)
        add(scheme, handler);
}

void GtkShell::Impl::on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* entry = static_cast<SchemeEntry*>(data);
    auto parsed = read_scheme_request(request);
    g_object_ref(request);
    SchemeResponder responder([request](SchemeResponse response) {
        invoke_on_main([request, response = std::move(response)] {
            finish_scheme_request(request, response);
            g_object_unref(request);
        });
    });
    entry->handler(*entry->shell, std::move(parsed), std::move(responder));
}

void GtkShell::Impl::create_main_window()
{
    const auto& config = m_context.main_window;
    GtkWindowImpl::Options options;
    options.label = config.label;
    options.title = config.title;
    options.inner_size = config.inner_size;
    options.min_inner_size = config.min_inner_size;
    options.center = config.center;
    options.decorated = config.decorations;
    options.theme = config.theme;
    options.background = config.background;
    options.devtools = m_context.devtools;
    // Test builds let the start-up benchmark set the engine's default beside the chosen policy.
    if constexpr (config::build::kTestHooks)
        options.accelerated_compositing = g_strcmp0(g_getenv("TARVELLO_TEST_COMPOSITING"), "1") == 0;
    options.bridge_script = bridge_init_script(m_nonce);
    options.start_url = std::string(kPageOrigin) + "/";

    WindowHooks hooks;
    hooks.on_load_started = [this](GtkWindowImpl& window) {
        for (const auto& handler : m_page_load_handlers)
            handler(window);
    };
    hooks.on_event = [this](GtkWindowImpl& window, WindowEvent& event) {
        if (window_event_handler)
            window_event_handler(*this, window, event);
    };
    hooks.on_navigation = [this](GtkWindowImpl& window, const std::string& url) { return allow_navigation(window, url); };
    hooks.on_web_process_ended = [this](GtkWindowImpl& window) { recover_page(window); };
    hooks.on_message = [this](GtkWindowImpl& window, Json message, Resolver resolver) {
        handle_message(window, std::move(message), std::move(resolver));
    };
    auto window = GtkWindowImpl::create(m_application, m_web_context, std::move(options), std::move(hooks));
    if (auto icon = embedded_app_icon_png(); !icon.empty()) {
        GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
        if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(icon.data()), icon.size(), nullptr)
            && gdk_pixbuf_loader_close(loader.get(), nullptr)) {
            if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
                gtk_window_set_icon(window->gtk_window(), pixbuf);
        }
    }
    m_windows[config.label] = std::move(window);
}

// The session lives here and what the page keeps (the queue among it) in its storage, which
// WebKit's network process holds apart from the process that ended; so loading the page again
// brings the user back where they were. The flag in the address lets the page say it did.
void GtkShell::Impl::recover_page(GtkWindowImpl& window)
{
    WebKitWebView* view = window.web_view();
    if (!view || m_leaving)
        return;
    if (m_page_recovery.on_process_ended(PageRecoveryGuard::Clock::now()) == PageRecovery::ShowErrorPage) {
        webkit_web_view_load_html(view, std::string(page_failed_html()).c_str(), nullptr);
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    webkit_web_view_load_uri(view, recovered_page_url(uri ? uri : "", kPageOrigin).c_str());
}

bool GtkShell::Impl::allow_navigation(GtkWindowImpl& window, const std::string& url)
{
    for (const auto& plugin : plugins) {
        if (plugin.on_navigation && !plugin.on_navigation(*this, window, url))
            return false;
    }
    return true;
}

void GtkShell::Impl::handle_message(GtkWindowImpl& window, Json message, Resolver resolver)
{
    const char* uri = window.web_view() ? webkit_web_view_get_uri(window.web_view()) : nullptr;
    auto call = parse_bridge_message(message, m_nonce, uri ? uri : "");
    if (!call) {
        resolver.reject(call.error().message);
        return;
    }
    if (!invoke_handler) {
        resolver.reject("command " + call->command + " not found");
        return;
    }
    invoke_handler(*this, Invoke { std::move(call->command), std::move(call->args), window.label(), std::move(resolver) });
}

GtkShell::GtkShell(config::Context context)
    : m_impl(std::make_unique<Impl>(std::move(context)))
{
}

GtkShell::~GtkShell() = default;

AppBuilder& GtkShell::plugin(Plugin plugin)
{
    m_impl->plugins.push_back(std::move(plugin));
    return *this;
}

AppBuilder& GtkShell::register_asynchronous_uri_scheme_protocol(std::string scheme, SchemeHandler handler)
{
    m_impl->schemes.emplace_back(std::move(scheme), std::move(handler));
    return *this;
}

AppBuilder& GtkShell::manage_state(std::type_index type, std::string, std::shared_ptr<void> value)
{
    m_impl->m_states[type] = std::move(value);
    return *this;
}

AppBuilder& GtkShell::invoke_handler(InvokeHandler handler)
{
    m_impl->invoke_handler = std::move(handler);
    return *this;
}

AppBuilder& GtkShell::setup(SetupHook hook)
{
    m_impl->setup_hook = std::move(hook);
    return *this;
}

AppBuilder& GtkShell::on_window_event(WindowEventHandler handler)
{
    m_impl->window_event_handler = std::move(handler);
    return *this;
}

Result<int> GtkShell::run(int argc, char** argv)
{
    return m_impl->run(argc, argv);
}

}
