#pragma once

// What the host's own D-Bus services (the MPRIS player, the tray item) share: the session bus,
// their interface descriptions and a well-known name each. Main thread only.

#include "lib/result.hpp"
#include "platform/linux/glib_ptr.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

// Pulls the interface description `file` (from src/platform/linux/dbus) into the program as the
// zero-terminated text `symbol`.
#define TARVELLO_DBUS_INTERFACE(symbol, file)                                              \
    asm(".pushsection .rodata\n"                                                           \
        ".global " #symbol "\n" #symbol ":\n"                                              \
        ".incbin \"" TARVELLO_DBUS_INTERFACE_DIR "/" file "\"\n"                           \
        ".byte 0\n"                                                                        \
        ".popsection\n");                                                                  \
    extern "C" const char symbol[]

namespace tarvello::platform::dbus {

using NodeInfo = GLibPtr<GDBusNodeInfo, g_dbus_node_info_unref>;
using Connection = GObjectPtr<GDBusConnection>;

// The text of a failed call's error, for our own error.
std::string error_text(const GErrorOwner& error);

Result<NodeInfo> parse_interfaces(const char* xml);
Result<Connection> session_bus();

// Takes `name` on the bus at once, or fails when another program holds it.
Result<void> request_name(GDBusConnection* connection, const std::string& name);
void release_name(GDBusConnection* connection, const std::string& name);

// Registers `vtable` for `interface` at `path`. The object keeps `owner` alive for as long as
// GDBus may still call into it, which can be after unregistering.
template<typename Owner>
Result<guint> register_object(GDBusConnection* connection, const char* path, GDBusInterfaceInfo* interface,
    const GDBusInterfaceVTable& vtable, const std::shared_ptr<Owner>& owner)
{
    GErrorOwner error;
    auto* keep = new std::shared_ptr<Owner>(owner);
    guint id = g_dbus_connection_register_object(connection, path, interface, &vtable, keep,
        [](gpointer data) { delete static_cast<std::shared_ptr<Owner>*>(data); }, error.out());
    if (id == 0)
        return make_error("dbus", error_text(error));
    return id;
}

template<typename Owner>
Owner& owner_of(gpointer user_data)
{
    return **static_cast<std::shared_ptr<Owner>*>(user_data);
}

}
