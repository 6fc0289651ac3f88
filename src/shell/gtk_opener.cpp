/*
 * Opens URLs in the desktop's default application while this process's own environment hides the
 * session bus address. The shared bus connection is made first, then the variable is overwritten
 * and its old value returned; a launch puts that value back, or unsets it, for the launched
 * application alone.
 */
#include "shell/opener.hpp"

#include "shell/gtk_internal.hpp"

#include <gio/gio.h>

namespace tarvello::shell {

std::optional<std::string> hide_session_bus_from_web_processes()
{
    // GIO takes the address from the variable on connecting, so this must precede the overwrite.
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> original = address ? std::optional<std::string>(address) : std::nullopt;
    if (bus) {
        g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
        // The connection stays referenced for the whole run, so later look-ups get this one: its
        // reference is left to the process on purpose.
        static_cast<void>(bus.release());
    }
    return original;
}

Result<void> GioOpener::open_url(const std::string& url)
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

}
