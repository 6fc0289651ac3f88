/*
 * Asks the session bus, without blocking, whether a notification service is running or could be
 * started. Up to three replies follow one another: the connection, then whether the name has an
 * owner, then the list of startable names. One heap object carries the callback and connection
 * along; each reply handler adopts it, then either answers and frees it or releases it to the next
 * call.
 */
#include "platform/linux/bus_notification_probe.hpp"

#include "platform/linux/glib_ptr.hpp"

#include <gio/gio.h>

#include <memory>

namespace tarvello::platform {

namespace {

constexpr const char* kNotificationService = "org.freedesktop.Notifications";

// One question in flight: it owns the bus connection and travels through the three replies.
struct ServiceProbe {
    std::function<void(bool)> done;
    GObjectPtr<GDBusConnection> connection;
};

// Adopts the probe handed through GLib's user data.
std::unique_ptr<ServiceProbe> adopt(gpointer data)
{
    return std::unique_ptr<ServiceProbe>(static_cast<ServiceProbe*>(data));
}

void on_activatable_names(GObject* source, GAsyncResult* result, gpointer data)
{
    auto probe = adopt(data);
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    bool activatable = false;
    if (reply) {
        g_autofree const gchar** names = nullptr;
        // This format allocates only the array; the strings still belong to `reply`, so they must
        // not outlive it.
        g_variant_get(reply, "(^a&s)", &names);
        for (auto name = names; name && *name; ++name)
            activatable = activatable || g_strcmp0(*name, kNotificationService) == 0;
    }
    probe->done(activatable);
}

void on_name_has_owner(GObject* source, GAsyncResult* result, gpointer data)
{
    auto probe = adopt(data);
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    // A gboolean, not a bool, because "(b)" writes an int-sized value.
    gboolean owned = false;
    if (reply)
        g_variant_get(reply, "(b)", &owned);
    // A failed call answers false and an owned name true; only a clear "no owner" leads to the
    // second question.
    if (owned || !reply) {
        probe->done(owned);
        return;
    }
    // Fetched beforehand because argument order is unspecified: probe.release() could run first
    // and leave `probe` null. Each call waits at most 2000 ms, so the two together take up to
    // about 4 seconds.
    GDBusConnection* connection = probe->connection.get();
    g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
        nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, on_activatable_names, probe.release());
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data)
{
    auto probe = adopt(data);
    probe->connection.reset(g_bus_get_finish(result, nullptr));
    if (!probe->connection) {
        probe->done(false);
        return;
    }
    GDBusConnection* connection = probe->connection.get();
    g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", kNotificationService), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, on_name_has_owner,
        probe.release());
}

}

void BusNotificationProbe::probe(std::function<void(bool available)> done)
{
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, new ServiceProbe { std::move(done), nullptr });
}

}
