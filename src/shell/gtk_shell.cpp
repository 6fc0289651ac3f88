#include "shell/gtk_shell.hpp"

#include "config/build_settings.hpp"
#include "shell/bridge.hpp"
#include "shell/environment.hpp"
#include "shell/gtk_shell_impl.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace tarvello::shell {

namespace {

std::filesystem::path data_dir_for(const std::string& identifier)
{
    const char* base = g_get_user_data_dir();
    if (!base || !*base || identifier.empty())
        return {};
    return std::filesystem::path(base) / identifier;
}

// What a quitting instance answers a second start, which then waits for it to end and starts
// afresh (the value of EX_TEMPFAIL: "try again later"). A hand-over that reaches no instance, as
// when the instance leaves before it answers, ends the call with 1, and is tried again as well.
constexpr int kStartAfreshStatus = 75;
constexpr int kHandOverFailedStatus = 1;
// How long a start keeps trying: an instance's quit takes the page's grace period and the quit's
// waits, which have their bound; a start must not hang on an instance that never ends all the same.
constexpr gint64 kStartAfreshWaitUs = std::chrono::duration_cast<std::chrono::microseconds>(kLongestQuit).count();
constexpr gulong kStartAfreshRetryUs = 100 * 1000;

// The client draws the page without accelerated compositing; test builds let the start-up
// benchmark set the engine's default beside it.
bool accelerated_compositing()
{
    if constexpr (config::build::kTestHooks)
        return g_strcmp0(g_getenv("TARVELLO_TEST_COMPOSITING"), "1") == 0;
    return false;
}

// Without compositing this process only copies the web process's finished frames into the
// window, yet GTK, when it opens the display, and WebKit, when it makes its context, both
// start GL here, and Mesa's driver brings its LLVM with it: some 15-20 MiB of relocated pages.
// GDK_GL keeps GTK's GL off; libglvnd reads its list of EGL vendors once, at the first EGL
// call, so offered none while the context is made this process stays without EGL for good.
// The variables are put back as soon as the context is made: the web process needs its own EGL
// display (WebKit stops without one) and inherits the environment when it starts.
constexpr std::array<EnvironmentSetting, 2> kWithoutGl { {
    { "GDK_GL", "disable" },
    { "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent" },
} };

bool keep_gl_out_of_ui_process()
{
    if (accelerated_compositing())
        return false;
    // Test builds let the start-up benchmark measure the process with GL beside it.
    if constexpr (config::build::kTestHooks)
        return g_strcmp0(g_getenv("TARVELLO_TEST_UI_GL"), "1") != 0;
    return true;
}

}

GtkShell::Impl::Impl(config::Context context)
    : m_context(std::move(context))
    , m_data_dir(data_dir_for(m_context.identifier))
{
    m_links.set_schemes(m_context.deep_link_schemes);
}

GtkShell::Impl::~Impl()
{
    close_web_engine();
    if (m_runtime)
        m_runtime->stop();
    m_application.reset();
}

Result<int> GtkShell::Impl::run(int argc, char** argv)
{
    m_links.set_start_arguments(std::vector<std::string>(argv, argv + argc));
    const char* id = g_application_id_is_valid(m_context.identifier.c_str()) ? m_context.identifier.c_str() : nullptr;
    gint64 deadline = g_get_monotonic_time() + kStartAfreshWaitUs;
    int status = 0;
    if (keep_gl_out_of_ui_process())
        m_restore_gl_environment = set_environment_until_restored(kWithoutGl);
    for (;;) {
        m_application.reset(gtk_application_new(id, G_APPLICATION_HANDLES_COMMAND_LINE));
        g_signal_connect(m_application.get(), "startup", G_CALLBACK(on_startup), this);
        g_signal_connect(m_application.get(), "command-line", G_CALLBACK(on_command_line), this);
        status = g_application_run(G_APPLICATION(m_application.get()), argc, argv);
        // A start handed to an instance that is quitting was not taken: once that instance has
        // let go of the name, this start becomes the instance.
        bool not_taken = !m_started && (status == kStartAfreshStatus || status == kHandOverFailedStatus);
        if (!not_taken)
            break;
        if (g_get_monotonic_time() >= deadline) {
            std::fprintf(stderr, "tarvello: the running instance did not end its quit; not started\n");
            break;
        }
        m_application.reset();
        g_usleep(kStartAfreshRetryUs);
    }
    restore_gl_environment();
    close_web_engine();
    if (m_startup_error)
        return *m_startup_error;
    return status != 0 ? status : m_exit_code;
}

void GtkShell::Impl::restore_gl_environment()
{
    if (auto restore = std::exchange(m_restore_gl_environment, nullptr))
        restore();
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
            g_application_quit(G_APPLICATION(m_application.get()));
            return;
        }
    }
    if constexpr (config::build::kTestHooks) {
        if (const char* path = g_getenv("TARVELLO_TEST_CONTROL"))
            m_test_control = TestControl::start(path, *this, [this] { return main_window(); }, [this] { return m_second_instances; });
    }
}

void GtkShell::Impl::create_web_context()
{
    auto data = m_data_dir.empty() ? std::filesystem::path() : m_data_dir / "webview";
    auto cache = std::filesystem::path(g_get_user_cache_dir()) / m_context.identifier / "webview";
    GObjectPtr<WebKitWebsiteDataManager> manager(data.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    m_web_context.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
    restore_gl_environment();

    register_schemes();
    allow_page_notifications(m_web_context.get());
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
    options.accelerated_compositing = accelerated_compositing();
    options.bridge_script = bridge_init_script(m_nonce);
    // Only the first start after the quit that noted it tells the user.
    options.start_url = start_page_url(kPageOrigin, take_unsaved_writes_note(m_data_dir));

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
    auto window = GtkWindowImpl::create(m_application.get(), m_web_context.get(), std::move(options), std::move(hooks));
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
    for (const auto& handler : m_process_ended_handlers)
        handler(window);
    if (m_page_recovery.on_process_ended(PageRecoveryGuard::Clock::now()) == PageRecovery::ShowErrorPage) {
        webkit_web_view_load_html(view, std::string(page_failed_html()).c_str(), nullptr);
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    webkit_web_view_load_uri(view, recovered_page_url(uri ? uri : "", kPageOrigin).c_str());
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
