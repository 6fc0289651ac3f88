/*
 * Wraps GLib's D-Bus calls so that failures come back as Result errors carrying GLib's text. A
 * connection from session_bus() is what the name functions work on. Connecting and taking a name
 * block the calling thread, while giving a name up does not.
 */
#include "platform/linux/dbus_service.hpp"

namespace tarvello::platform::dbus {

namespace {

// The bus's answers to RequestName.
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
// A flag sent with the request, not an answer; its value merely equals kAlreadyOwner. With it the
// bus refuses at once instead of queueing us behind the current owner.
constexpr guint32 kDoNotQueue = 4;

}

std::string error_text(const GErrorOwner& error)
{
    return error.message_or("unknown D-Bus failure");
}

Result<NodeInfo> parse_interfaces(const char* xml)
{
    GErrorOwner error;
    NodeInfo info(g_dbus_node_info_new_for_xml(xml, error.out()));
    if (!info)
        return make_error("dbus", "bad interface description: " + error_text(error));
    return info;
}

Result<Connection> session_bus()
{
    GErrorOwner error;
    Connection connection(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!connection)
        return make_error("dbus", "no session bus: " + error_text(error));
    return connection;
}

Result<void> request_name(GDBusConnection* connection, const std::string& name)
{
    GErrorOwner error;
    GVariantPtr reply(g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
    if (!reply)
        return make_error("dbus", "could not take the bus name " + name + ": " + error_text(error));
    guint32 answer = 0;
    g_variant_get(reply.get(), "(u)", &answer);
    // Asking again for a name this connection already holds answers 4 and succeeds; an answer of
    // 3, name taken, becomes the error.
    if (answer != kPrimaryOwner && answer != kAlreadyOwner)
        return make_error("dbus", "the bus name " + name + " is held by another program");
    return {};
}

void release_name(GDBusConnection* connection, const std::string& name)
{
    // No callback is given, so the reply is dropped and a failure goes unnoticed; the name may
    // still be held when this returns.
    g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr, nullptr);
}

}
