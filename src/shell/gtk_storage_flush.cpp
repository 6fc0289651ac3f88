// WebKit's network process keeps what pages store (local storage, cookies) and writes it to disk
// a little later, or when the connection to this process closes; it ends once it has written it.
// Leaving while it still writes loses the last values whenever the session ends the whole process
// group with us. So the quit closes the web views and the web context, which closes that
// connection, and leaves the main loop once that process has ended.
// What a page stored in its last moment may still wait, unread, in the connection from its web
// process to the network process when the quit begins, a large value longest; and the network
// process drops what a web process sent once that process has ended. So the web views close only
// once each page has had an answer from the network process's storage (its answers come in the
// order of the page's requests, after what the page stored before), and the web context is let
// go only once the web processes have ended.
// Before all that, the page's writes to the service that still run (a rename saved just before
// the quit) are waited for with the pages open, so that they take their answers; ending the
// process would cut them off. The windows are hidden meanwhile: the user asked to quit.
// On a loaded machine these processes may take many seconds, and a quit that gave up on them
// early lost what they held; so the quit goes on without them only when they hang, or after a
// wait long past what a loaded machine needs (ProcessWatch, kLongestWriteWait): a quit must end,
// and a start made meanwhile waits for it. A write still running then is noted, and the next
// start tells the user that it may not have been saved.
// The loop runs meanwhile and the instance keeps its name until then: a start that comes is told
// to start afresh (on_command_line), and the instance it becomes never reads the stored state
// before this one has written it.

#include "shell/gtk_shell_impl.hpp"

namespace tarvello::shell {

namespace {

constexpr guint kStorageWriterPollMs = 20;

// A request the network process's storage answers in turn with what the page asked before.
constexpr const char* kStorageRoundTrip = "await indexedDB.databases(); return true;";

std::vector<pid_t> web_storage_writers() { return child_processes_named("WebKitNetwork"); }
std::vector<pid_t> web_page_processes() { return child_processes_named("WebKitWebProces"); }

}

void GtkShell::Impl::leave()
{
    for (auto& [label, window] : m_windows) {
        if (window->alive() && window->gtk_window())
            gtk_widget_hide(GTK_WIDGET(window->gtk_window()));
    }
    m_writes_deadline = std::chrono::steady_clock::now() + kLongestWriteWait;
    g_timeout_add(kStorageWriterPollMs, on_leave_poll, this);
}

void GtkShell::Impl::flush_storage()
{
    m_storage_writers = web_storage_writers();
    m_page_processes = web_page_processes();
    auto helpers = m_storage_writers;
    helpers.insert(helpers.end(), m_page_processes.begin(), m_page_processes.end());
    m_helper_watch = ProcessWatch(std::move(helpers), ProcessWatch::Clock::now());
    for (auto& [label, window] : m_windows) {
        if (WebKitWebView* view = window->web_view()) {
            ++m_pages_storing;
            webkit_web_view_call_async_javascript_function(view, kStorageRoundTrip, -1, nullptr, nullptr, nullptr, nullptr,
                on_page_storage_answered, this);
        }
    }
}

// Whatever the answer, an error among them (the page may have no storage, or its process may
// have ended), the page's earlier requests have been taken.
void GtkShell::Impl::on_page_storage_answered(GObject* view, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
    g_clear_error(&error);
    --static_cast<Impl*>(data)->m_pages_storing;
}

gboolean GtkShell::Impl::on_leave_poll(gpointer data)
{
    auto* self = static_cast<Impl*>(data);
    auto& helpers = self->m_helper_watch;
    auto now = ProcessWatch::Clock::now();
    if (!self->m_writes_settled) {
        if (self->m_writes_in_flight.count() > 0 && now < self->m_writes_deadline)
            return G_SOURCE_CONTINUE;
        self->m_writes_settled = true;
        self->flush_storage();
        return G_SOURCE_CONTINUE;
    }
    helpers.look(now);
    if (!self->m_pages_closed) {
        if (self->m_pages_storing > 0 && !helpers.let_go(now))
            return G_SOURCE_CONTINUE;
        for (auto& [label, window] : self->m_windows)
            window->destroy();
        self->m_pages_closed = true;
        helpers.restart_idle_time(now);
    }
    if (self->m_web_context) {
        if (helpers.any_running(self->m_page_processes) && !helpers.let_go(now))
            return G_SOURCE_CONTINUE;
        self->m_web_context.reset();
        // The network process has just been asked to write and end.
        helpers.restart_idle_time(now);
    }
    if (helpers.any_running(self->m_storage_writers) && !helpers.let_go(now))
        return G_SOURCE_CONTINUE;
    // A write still running ends with this process; the service may never have seen it.
    if (self->m_writes_in_flight.count() > 0)
        note_unsaved_writes(self->m_data_dir);
    if (self->m_application) {
        g_application_release(G_APPLICATION(self->m_application.get()));
        g_application_quit(G_APPLICATION(self->m_application.get()));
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
    m_web_context.reset();
    ProcessWatch helpers(writers, ProcessWatch::Clock::now());
    while (helpers.any_running(writers) && !helpers.let_go(ProcessWatch::Clock::now())) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(5000);
        helpers.look(ProcessWatch::Clock::now());
    }
}

}
