// WebKit's network process keeps what pages store (local storage, cookies) and writes it to disk
// a little later, or when the connection to this process closes; it ends once it has written it.
// Leaving while it still writes loses the last values whenever the session ends the whole process
// group with us. So the quit closes the web views and the web context, which closes that
// connection, and leaves the main loop once that process has ended, or after a bounded time.
// The web context is let go only once the web processes have ended (or after a shorter bound):
// what a page stored in its last moment is still on its way from its web process to the network
// process when the web view closes, a large value longest, and a network process whose
// connection to us closes first ends without reading it.
// The loop runs meanwhile and the instance keeps its name until then: a start that comes is told
// to start afresh (on_command_line), and the instance it becomes never reads the stored state
// before this one has written it.

#include "shell/gtk_shell_impl.hpp"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace tarvello::shell {

namespace {

// How long a quit waits for WebKit's network process to write what it holds and end. A process
// that hangs must not keep the app from quitting.
constexpr gint64 kStorageWriterWaitUs = 5 * G_USEC_PER_SEC;
constexpr guint kStorageWriterPollMs = 20;
// How long a quit waits for the web processes to end before it lets go of the web context.
constexpr gint64 kPageProcessWaitUs = 2 * G_USEC_PER_SEC;

// WebKit's network process, which keeps what pages store, is a child of this process (its name
// is cut to 15 characters).
std::vector<pid_t> children_named(std::string_view prefix)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t pid = 0;
        while (children >> pid) {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
            if (name.rfind(prefix, 0) == 0)
                found.push_back(pid);
        }
    }
    return found;
}

std::vector<pid_t> web_storage_writers() { return children_named("WebKitNetwork"); }
std::vector<pid_t> web_page_processes() { return children_named("WebKitWebProces"); }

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

}

void GtkShell::Impl::leave()
{
    m_storage_writers = web_storage_writers();
    m_page_processes = web_page_processes();
    for (auto& [label, window] : m_windows)
        window->destroy();
    m_leave_deadline = g_get_monotonic_time() + kPageProcessWaitUs;
    g_timeout_add(kStorageWriterPollMs, on_leave_poll, this);
}

gboolean GtkShell::Impl::on_leave_poll(gpointer data)
{
    auto* self = static_cast<Impl*>(data);
    if (self->m_web_context) {
        bool pages = std::any_of(self->m_page_processes.begin(), self->m_page_processes.end(), process_running);
        if (pages && g_get_monotonic_time() < self->m_leave_deadline)
            return G_SOURCE_CONTINUE;
        self->m_web_context.reset();
        self->m_leave_deadline = g_get_monotonic_time() + kStorageWriterWaitUs;
    }
    bool writing = std::any_of(self->m_storage_writers.begin(), self->m_storage_writers.end(), process_running);
    if (writing && g_get_monotonic_time() < self->m_leave_deadline)
        return G_SOURCE_CONTINUE;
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
    gint64 deadline = g_get_monotonic_time() + kStorageWriterWaitUs;
    auto running = [&writers] { return std::any_of(writers.begin(), writers.end(), process_running); };
    while (running() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(5000);
    }
}

}
