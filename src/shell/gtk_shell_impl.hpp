#pragma once

// The GTK shell's application object, shared by the shell's source files only: its life and
// single instance (gtk_shell.cpp), its schemes (gtk_schemes.cpp), the page bridge's commands
// (gtk_page_bridge.cpp), the navigation guard (gtk_web_policy.cpp) and the storage flush on quit
// (gtk_storage_flush.cpp).

#include "shell/bridge.hpp"
#include "shell/gtk_internal.hpp"
#include "shell/gtk_shell.hpp"
#include "shell/opener.hpp"
#include "shell/page_recovery.hpp"
#include "shell/process_watch.hpp"
#include "shell/protocols.hpp"
#include "shell/runtime.hpp"
#include "shell/start_links.hpp"
#include "shell/test_control.hpp"
#include "shell/unsaved_writes.hpp"

#include <sys/types.h>

#include <functional>
#include <map>

namespace tarvello::shell {

// How long a quit waits for the page's writes to the service before it closes the web views: as
// long as the page itself waits for an answer before it gives a request up.
inline constexpr std::chrono::seconds kLongestWriteWait { 20 };
// The longest a quit takes: the writes, WebKit's helpers (ProcessWatch), and ending the process
// on a loaded machine.
inline constexpr std::chrono::seconds kLongestQuit = kLongestWriteWait + ProcessWatch::kLongestWait + std::chrono::seconds(30);

struct SchemeEntry {
    GtkShell::Impl* shell;
    SchemeHandler handler;
};

class GtkShell::Impl final : public AppHandle {
public:
    explicit Impl(config::Context context);
    ~Impl() override;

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
    void on_web_process_ended(PageLoadHandler handler) override { m_process_ended_handlers.push_back(std::move(handler)); }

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
    void flush_storage();
    static void on_page_storage_answered(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean on_leave_poll(gpointer self);
    void close_web_engine();
    void create_web_context();
    void restore_gl_environment();
    void register_schemes();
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
    GObjectPtr<GtkApplication> m_application;
    GObjectPtr<WebKitWebContext> m_web_context;
    // Puts back the environment that kept GL out of this process until the context was made.
    std::function<void()> m_restore_gl_environment;
    std::vector<std::unique_ptr<SchemeEntry>> m_scheme_entries;
    std::map<std::string, std::shared_ptr<GtkWindowImpl>> m_windows;
    std::string m_nonce { make_bridge_nonce() };
    std::vector<std::vector<std::string>> m_second_instances;
    std::vector<PageLoadHandler> m_page_load_handlers;
    std::vector<PageLoadHandler> m_process_ended_handlers;
    PageRecoveryGuard m_page_recovery;
    std::unique_ptr<TestControl> m_test_control;
    std::optional<Error> m_startup_error;
    int m_exit_code { 0 };
    // Main thread. This instance started (the first one); a quit has begun; `exit` is under way.
    bool m_started { false };
    bool m_quitting { false };
    bool m_leaving { false };
    std::vector<pid_t> m_storage_writers;
    std::vector<pid_t> m_page_processes;
    // The page's writes to the service that run; a quit waits for them first, until
    // `m_writes_deadline`, with the pages still open so that they take the answers.
    WritesInFlight m_writes_in_flight;
    std::chrono::steady_clock::time_point m_writes_deadline {};
    bool m_writes_settled { false };
    // The quit: how many pages' storage has not answered it yet, and whether the web views have
    // been closed.
    int m_pages_storing { 0 };
    bool m_pages_closed { false };
    ProcessWatch m_helper_watch;
};

}
