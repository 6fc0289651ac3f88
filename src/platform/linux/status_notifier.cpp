/*
 * Puts one tray icon on the session bus as two objects, the item and its menu, and answers the
 * panel's calls from a single shared Item. create_tray_icon fills the Item, hands it to a
 * StatusNotifierIcon and calls start(), which registers the objects, takes a bus name and then
 * waits for the watcher. Property reads and menu queries are answered from the Item, and clicks go
 * out through its event handlers. The setters change the Item first and then emit a signal.
 * Nothing locks the Item, so setters and GDBus callbacks have to run on one thread.
 */
#include "platform/linux/status_notifier.hpp"

#include "platform/linux/dbus_service.hpp"
#include "platform/tray_icon.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

// start() parses both descriptions and registers the first interface of each.
TARVELLO_DBUS_INTERFACE(tarvello_sni_interfaces, "org.kde.StatusNotifierItem.xml");
TARVELLO_DBUS_INTERFACE(tarvello_dbusmenu_interfaces, "com.canonical.dbusmenu.xml");

namespace tarvello::platform {

namespace {

// A watcher that is given only a bus name looks for the item at this path, so it cannot be chosen
// freely. The menu's path can, because the panel learns it from the item's "Menu" property.
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";

// The item and its menu as GDBus sees them; it lives as long as GDBus may call into it. Menu ids
// on the bus: 0 is the root, entry i of the menu is i + 1.
struct Item {
    // The menu's length and order are fixed once create_tray_icon has copied the look;
    // set_menu_entry changes only an entry's text and enabled flag. That keeps the ids a panel has
    // cached pointing at the same entries.
    TrayIconLook look;
    TrayIconEvents events;
    status_notifier::IconPixmap pixmap;
    // Borrowed from the controls that own this object and its connection.
    GDBusConnection* connection { nullptr };
    std::string bus_name;
    // The current text; `look.tooltip` is only its starting value.
    std::string tooltip;
    // Sent with GetLayout's answer. It stays at 1 because entries are not added, removed or moved
    // after creation; changed texts go out as ItemsPropertiesUpdated instead.
    uint32_t revision { 1 };
    // Whether a notification-area host shows the item: a watcher is on the bus and does not say
    // that no host has registered with it.
    bool watched { false };
    // Assumed true until the watcher says otherwise, so it means something only while `watched` is
    // set.
    bool host_registered { true };

    // Maps a bus id to its entry, or null for the root and for ids out of range. With three
    // entries, id 3 gives index 2, while 0, -1 and 4 give null. The test for id < 1 comes first
    // because 0 would otherwise become index -1.
    const TrayMenuEntry* entry(int32_t id) const
    {
        if (id < 1 || static_cast<size_t>(id) > look.menu.size())
            return nullptr;
        return &look.menu[static_cast<size_t>(id) - 1];
    }

    GVariant* pixmaps() const
    {
        // The property is a list of sizes, of which there is one here. The pixels are copied into
        // the variant, so the answer does not depend on `pixmap` afterwards; a 22 by 22 icon takes
        // 22 * 22 * 4 = 1936 bytes.
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
        return g_variant_builder_end(&builder);
    }

    // The panel shows the first line as the tooltip's title and the rest below it.
    GVariant* tooltip_variant() const
    {
        // "Mail\n2 new" gives the title "Mail" and the body "2 new". Without a line end, substr(0,
        // npos) takes the whole text as the title and the body stays empty. The two leading
        // fields, icon name and pixmaps, are left empty.
        auto line_end = tooltip.find('\n');
        std::string title = tooltip.substr(0, line_end);
        std::string body = line_end == std::string::npos ? "" : tooltip.substr(line_end + 1);
        return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
            title.c_str(), body.c_str());
    }

    // Broadcasts to whoever listens, as no destination is given. A floating `parameters` is
    // consumed, and null means a signal without arguments. Only the icon's setters call this, so
    // the borrowed connection is still alive here.
    void emit(const char* path, const char* interface, const char* signal, GVariant* parameters)
    {
        g_dbus_connection_emit_signal(connection, nullptr, path, interface, signal, parameters, nullptr);
    }
};

// No list, or an empty one, asks for every property.
bool wanted(GVariant* names, const char* name)
{
    if (!names || g_variant_n_children(names) == 0)
        return true;
    // The cells only: the texts stay inside `names`.
    GFreePtr<const char*> list(g_variant_get_strv(names, nullptr));
    return g_strv_contains(list.get(), name);
}

// An entry's dbusmenu properties, limited to `names`.
GVariant* entry_properties(const TrayMenuEntry& entry, GVariant* names)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    // The value is built before the filter is asked, so a rejected one is still floating; sinking
    // it into a GVariantPtr frees it. The builder takes over the accepted ones.
    auto add = [&](const char* name, GVariant* value) {
        if (wanted(names, name))
            g_variant_builder_add(&builder, "{sv}", name, value);
        else
            GVariantPtr unwanted(g_variant_ref_sink(value));
    };
    // An empty id marks a separator, which carries only its type. Other entries omit "type", since
    // dbusmenu takes a missing one as a standard entry.
    if (entry.id.empty()) {
        add("type", g_variant_new_string("separator"));
    } else {
        add("label", g_variant_new_string(status_notifier::menu_label(entry.text).c_str()));
        add("enabled", g_variant_new_boolean(entry.enabled));
    }
    return g_variant_builder_end(&builder);
}

// Consumes `properties` if it is floating and ends the `children` builder, even an empty one. The
// caller must not use or clear that builder afterwards.
GVariant* layout_node(int32_t id, GVariant* properties, GVariantBuilder* children)
{
    return g_variant_new("(i@a{sv}av)", id, properties, children);
}

// Builds the tree below `parent`, which must be 0 or an id that entry() knows, because the result
// is dereferenced unchecked; GetLayout tests this before calling. The menu is one level deep, so
// any entry is a leaf with an empty child list.
GVariant* menu_layout(const Item& item, int32_t parent, GVariant* names)
{
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (parent != 0) {
        return layout_node(parent, entry_properties(*item.entry(parent), names), &children);
    }
    for (size_t i = 0; i < item.look.menu.size(); ++i) {
        GVariantBuilder none;
        g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
        auto id = static_cast<int32_t>(i + 1);
        g_variant_builder_add(&children, "v", layout_node(id, entry_properties(item.look.menu[i], names), &none));
    }
    GVariantBuilder root;
    g_variant_builder_init(&root, G_VARIANT_TYPE_VARDICT);
    // Tells the panel that the root has children to show.
    g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
    return layout_node(0, g_variant_builder_end(&root), &children);
}

// A click on an entry the user could not choose (a separator, a disabled entry) is dropped.
void menu_event(Item& item, int32_t id, std::string_view event)
{
    // Events other than "clicked", such as "hovered" or "opened", are dropped as well.
    const TrayMenuEntry* entry = item.entry(id);
    if (event != "clicked" || !entry || entry->id.empty() || !entry->enabled || !item.events.on_menu)
        return;
    item.events.on_menu(entry->id);
}

// Answers the dbusmenu calls. Each branch returns exactly one value or error, which uses up the
// invocation, so the error paths have to leave the function at once.
void call_menu_method(Item& item, std::string_view method, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    if (method == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        GVariant* names_out = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names_out);
        GVariantPtr names(names_out);
        // menu_layout relies on this check for any parent other than the root.
        if (parent != 0 && !item.entry(parent)) {
            g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs, "No such menu entry");
            return;
        }
        GVariant* layout = menu_layout(item, parent, names.get());
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", item.revision, layout));
    } else if (method == "GetGroupProperties") {
        GVariant* ids_out = nullptr;
        GVariant* names_out = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids_out, &names_out);
        GVariantPtr ids(ids_out);
        GVariantPtr names(names_out);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        gsize count = 0;
        // The array is borrowed from `ids`, which has to stay alive through the loop.
        const gint32* wanted_ids = static_cast<const gint32*>(g_variant_get_fixed_array(ids.get(), &count, sizeof(gint32)));
        for (size_t i = 0; i < item.look.menu.size(); ++i) {
            auto id = static_cast<int32_t>(i + 1);
            // An empty id list asks for every entry. Going through the menu rather than the list
            // skips unknown ids and reports a repeated one once: with three entries, the ids 2, 9,
            // 2 give entry 2 alone.
            if (count == 0 || std::find(wanted_ids, wanted_ids + count, id) != wanted_ids + count)
                g_variant_builder_add(&result, "(i@a{sv})", id, entry_properties(item.look.menu[i], names.get()));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
    } else if (method == "GetProperty") {
        gint32 id = 0;
        const char* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        const TrayMenuEntry* entry = item.entry(id);
        // Looks the name up among the properties the entry really has. Asking a separator for
        // "label" therefore ends in the error below, as does any question about the root, id 0.
        GVariantPtr properties(entry ? g_variant_ref_sink(entry_properties(*entry, nullptr)) : nullptr);
        GVariantPtr value(properties ? g_variant_lookup_value(properties.get(), name, nullptr) : nullptr);
        if (!value) {
            g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs, "No such menu entry or property");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
    } else if (method == "Event") {
        gint32 id = 0;
        const char* event = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        if (!item.entry(id)) {
            g_dbus_method_invocation_return_dbus_error(invocation, kInvalidArgs, "No such menu entry");
            return;
        }
        // Answered before the handler runs, so the panel does not wait for whatever the click sets
        // off.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        menu_event(item, id, event);
    } else if (method == "EventGroup") {
        GVariantIter* events_out = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events_out);
        GVariantIterPtr events(events_out);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // Clicks are collected first and run only after the reply. With three entries, events for
        // ids 2 and 7 answer with 7 as the unknown id and then pass 2 to menu_event. The event
        // names are copied into strings here.
        std::vector<std::pair<int32_t, std::string>> chosen;
        gint32 id = 0;
        const char* event = nullptr;
        while (g_variant_iter_next(events.get(), "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (item.entry(id))
                chosen.emplace_back(id, event);
            else
                g_variant_builder_add(&errors, "i", id);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        for (auto& [chosen_id, chosen_event] : chosen)
            menu_event(item, chosen_id, chosen_event);
    } else if (method == "AboutToShow") {
        // FALSE tells the panel that the layout it already has is still good.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else {
        // AboutToShowGroup: nothing is built lazily, so no entry needs an update.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                              g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    }
}

void call_item_method(Item& item, std::string_view method, GDBusMethodInvocation* invocation)
{
    // Answer first: the handlers may take a while (showing the window) and the panel waits.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (!item.events.on_icon)
        return;
    // The panel opens the menu itself on ContextMenu; scrolling does nothing here.
    if (method == "Activate")
        item.events.on_icon(TrayIconEvent::Activate);
    else if (method == "SecondaryActivate")
        item.events.on_icon(TrayIconEvent::SecondaryActivate);
}

// Handlers may run from a menu click the handler itself answers, so they work on the shared item,
// which outlives the icon object while GDBus still holds calls for it.
void call_method(GDBusConnection*, const char*, const char*, const char* interface, const char* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer user_data)
{
    // A copy, not a reference: it holds the item until this call is over, whatever the handler
    // does to the icon meanwhile.
    auto owner = *static_cast<std::shared_ptr<Item>*>(user_data);
    if (std::string_view(interface) == kMenuInterface)
        call_menu_method(*owner, method, parameters, invocation);
    else
        call_item_method(*owner, method, invocation);
}

// Returns a new floating value for GDBus to take, or null for an unknown name, which get_property
// turns into an error.
GVariant* item_property(const Item& item, std::string_view name)
{
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(item.look.id.c_str());
    if (name == "Title")
        return g_variant_new_string(item.look.title.c_str());
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconPixmap")
        return item.pixmaps();
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    // With no themed icon name to go by, the panel falls back to the pixmap.
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
        return g_variant_new_string("");
    if (name == "ToolTip")
        return item.tooltip_variant();
    // False asks the panel to send Activate on a primary click instead of opening the menu.
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(false);
    if (name == "Menu")
        return g_variant_new_object_path(kMenuPath);
    return nullptr;
}

GVariant* menu_property(std::string_view name)
{
    if (name == "Version")
        return g_variant_new_uint32(3);
    if (name == "TextDirection")
        return g_variant_new_string("ltr");
    if (name == "Status")
        return g_variant_new_string("normal");
    if (name == "IconThemePath")
        return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

GVariant* get_property(GDBusConnection*, const char*, const char*, const char* interface, const char* property,
    GError** error, gpointer user_data)
{
    // Both objects share this function, so the interface name decides which table of properties
    // answers. GDBus requires `error` to be set whenever null is returned.
    const Item& item = dbus::owner_of<Item>(user_data);
    GVariant* value = std::string_view(interface) == kMenuInterface ? menu_property(property) : item_property(item, property);
    if (!value)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return value;
}

// One table for both objects. There is no setter, as the properties are only read.
constexpr GDBusInterfaceVTable kVTable { call_method, get_property, nullptr, {} };

// Asks the watcher without blocking. The heap-allocated shared_ptr keeps the item alive until the
// reply, even if the icon is gone by then; GIO runs the callback once, on failure too, and the
// unique_ptr there frees it.
void read_host_registered(GDBusConnection* connection, const std::shared_ptr<Item>& item)
{
    g_dbus_connection_call(connection, kWatcherName, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Item>> item(static_cast<std::shared_ptr<Item>*>(data));
            g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            // A watcher that cannot say is taken at its word of being there.
            if (!reply)
                return;
            g_autoptr(GVariant) value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
                (*item)->host_registered = g_variant_get_boolean(value);
        },
        new std::shared_ptr<Item>(item));
}

// Runs when the watcher is found on the bus and again whenever it comes back, since a restarted
// watcher no longer knows the item. What an earlier watcher said about hosts is stale, so the flag
// returns to true before the new one is asked.
void register_with_watcher(GDBusConnection* connection, const char*, const char*, gpointer user_data)
{
    Item& item = dbus::owner_of<Item>(user_data);
    item.watched = true;
    item.host_registered = true;
    read_host_registered(connection, *static_cast<std::shared_ptr<Item>*>(user_data));
    // A refusal leaves the item unseen until the watcher comes back; there is nobody to tell.
    g_dbus_connection_call(connection, kWatcherName, "/StatusNotifierWatcher", kWatcherName,
        "RegisterStatusNotifierItem", g_variant_new("(s)", item.bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr, nullptr);
}

// `host_registered` may keep its old value: shown() needs both flags, and register_with_watcher
// resets it.
void forget_watcher(GDBusConnection*, const char*, gpointer user_data)
{
    dbus::owner_of<Item>(user_data).watched = false;
}

// The process id and a counter keep names apart between programs and between icons of one program:
// the second icon of process 4321 gets "org.kde.StatusNotifierItem-4321-2". The counter is atomic,
// so two threads cannot draw the same number.
std::string next_bus_name()
{
    static std::atomic<unsigned> items { 0 };
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++items);
}

// Ties the bus registrations to the lifetime of one object. The ids and flags record how far
// start() came, and the destructor undoes just those steps, so an icon whose start() failed can
// simply be destroyed.
class StatusNotifierIcon final : public TrayIcon {
public:
    StatusNotifierIcon(dbus::Connection connection, std::shared_ptr<Item> item)
        : m_connection(std::move(connection))
        , m_item(std::move(item))
    {
        m_item->connection = m_connection.get();
    }

    ~StatusNotifierIcon() override
    {
        // The watch goes first, so the item is not announced again while the rest is taken down.
        // Ending the watch and the signal subscription also releases their shared_ptr copies of
        // the item.
        if (m_watch)
            g_bus_unwatch_name(m_watch);
        if (m_host_signals)
            g_dbus_connection_signal_unsubscribe(m_connection.get(), m_host_signals);
        for (guint id : m_registrations)
            g_dbus_connection_unregister_object(m_connection.get(), id);
        if (m_named)
            dbus::release_name(m_connection.get(), m_item->bus_name);
    }

    // Call once, right after construction. An error leaves the earlier steps in place for the
    // destructor to undo.
    Result<void> start()
    {
        for (auto [xml, path] : { std::pair<const char*, const char*> { tarvello_sni_interfaces, kItemPath }, { tarvello_dbusmenu_interfaces, kMenuPath } }) {
            auto info = dbus::parse_interfaces(xml);
            if (!info)
                return info.error();
            auto id = dbus::register_object(m_connection.get(), path, (*info)->interfaces[0], kVTable, m_item);
            if (!id)
                return id.error();
            m_registrations.push_back(*id);
            m_interfaces.push_back(std::move(*info));
        }
        // The objects are already registered at this point, so whoever finds the name can call
        // them. The name in turn has to be owned before the watch below passes it to the watcher.
        if (auto named = dbus::request_name(m_connection.get(), m_item->bus_name); !named)
            return named;
        m_named = true;
        // Without a watcher the item waits; it registers whenever one (re)appears on the bus.
        m_watch = g_bus_watch_name_on_connection(m_connection.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
            register_with_watcher, forget_watcher, new std::shared_ptr<Item>(m_item),
            [](gpointer data) { delete static_cast<std::shared_ptr<Item>*>(data); });
        // No member is named, so one subscription receives both host signals; other signals of the
        // watcher fall through unused.
        m_host_signals = g_dbus_connection_signal_subscribe(m_connection.get(), nullptr, kWatcherName, nullptr,
            "/StatusNotifierWatcher", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant*, gpointer data) {
                std::string_view name = signal;
                Item& item = dbus::owner_of<Item>(data);
                if (name == "StatusNotifierHostRegistered")
                    item.host_registered = true;
                else if (name == "StatusNotifierHostUnregistered")
                    item.host_registered = false;
            },
            new std::shared_ptr<Item>(m_item), [](gpointer data) { delete static_cast<std::shared_ptr<Item>*>(data); });
        return {};
    }

    // False until the watcher has been seen, even though `host_registered` starts as true.
    bool shown() const override { return m_item->watched && m_item->host_registered; }

    Result<void> set_tooltip(const std::string& tooltip) override
    {
        if (m_item->tooltip == tooltip)
            return {};
        // Stored before the signal: NewToolTip carries no text, and the panel answers it by
        // reading the ToolTip property again.
        m_item->tooltip = tooltip;
        m_item->emit(kItemPath, kItemInterface, "NewToolTip", nullptr);
        return {};
    }

    Result<void> set_menu_entry(const std::string& id, const std::string& text, bool enabled) override
    {
        auto& menu = m_item->look.menu;
        auto found = std::find_if(menu.begin(), menu.end(), [&](const TrayMenuEntry& entry) { return entry.id == id; });
        // Separators have empty ids, so an empty `id` could match one; it is refused like an
        // unknown id.
        if (id.empty() || found == menu.end())
            return make_error("tray", "no menu entry " + id);
        // An unchanged entry sends no signal. The comparison works on the raw text, as menu_label
        // is applied only when the properties are built.
        if (found->text == text && found->enabled == enabled)
            return {};
        found->text = text;
        found->enabled = enabled;
        GVariantBuilder updated;
        g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
        // The bus id is the position plus one, so the second entry goes out as 2. Both label and
        // enabled are sent, whichever changed, and the empty second array says that no property
        // was removed.
        g_variant_builder_add(&updated, "(i@a{sv})", static_cast<int32_t>(found - menu.begin() + 1),
            entry_properties(*found, nullptr));
        m_item->emit(kMenuPath, kMenuInterface, "ItemsPropertiesUpdated",
            g_variant_new("(a(ia{sv})@a(ias))", &updated, g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)));
        return {};
    }

private:
    dbus::Connection m_connection;
    std::shared_ptr<Item> m_item;
    // The descriptions the registered objects were made from; they are dropped only after the
    // destructor has unregistered those objects.
    std::vector<dbus::NodeInfo> m_interfaces;
    std::vector<guint> m_registrations;
    guint m_watch { 0 };
    guint m_host_signals { 0 };
    bool m_named { false };
};

}

Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconLook& look, TrayIconEvents events)
{
    // The image is decoded first, so a bad one fails before the bus is touched.
    auto pixmap = status_notifier::icon_pixmap_from_png(look.icon_png);
    if (!pixmap)
        return pixmap.error();
    auto connection = dbus::session_bus();
    if (!connection)
        return connection.error();
    auto item = std::make_shared<Item>();
    item->look = look;
    item->events = std::move(events);
    item->pixmap = std::move(*pixmap);
    item->bus_name = next_bus_name();
    item->tooltip = look.tooltip;
    auto icon = std::make_unique<StatusNotifierIcon>(std::move(*connection), std::move(item));
    // On failure `icon` goes out of scope here, and its destructor takes back whatever start() had
    // registered.
    if (auto started = icon->start(); !started)
        return started.error();
    return std::unique_ptr<TrayIcon>(std::move(icon));
}

}
