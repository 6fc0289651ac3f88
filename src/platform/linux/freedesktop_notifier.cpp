#include "platform/linux/freedesktop_notifier.hpp"

#include "platform/linux/dbus_service.hpp"

#include <map>

TARVELLO_DBUS_INTERFACE(tarvello_notifications_interface, "org.freedesktop.Notifications.xml");

namespace tarvello::platform::freedesktop {

namespace {

constexpr char kServiceName[] = "org.freedesktop.Notifications";
constexpr char kObjectPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kMarkupCapability[] = "body-markup";
// The label some services show for the default action.
constexpr char kDefaultActionLabel[] = "Open";
// Ask the bus's default time-out for every call; the service may first have to be started.
constexpr int kCallTimeout = -1;
// The service decides how long a toast stays.
constexpr gint32 kServiceExpiry = -1;

// The reasons NotificationClosed gives.
constexpr std::uint32_t kExpired = 1;
constexpr std::uint32_t kDismissedByUser = 2;
constexpr std::uint32_t kClosedByCall = 3;

}

ToastOutcome outcome_of_action(std::string_view action_key)
{
    if (action_key == kDefaultAction)
        return { ToastOutcome::Kind::Clicked, {}, DismissReason::Unknown };
    return { ToastOutcome::Kind::Action, std::string(action_key), DismissReason::Unknown };
}

ToastOutcome outcome_of_close(std::uint32_t reason)
{
    auto dismissed = [](DismissReason why) { return ToastOutcome { ToastOutcome::Kind::Dismissed, {}, why }; };
    switch (reason) {
    case kExpired:
        return dismissed(DismissReason::TimedOut);
    case kDismissedByUser:
        return dismissed(DismissReason::UserCanceled);
    case kClosedByCall:
        return dismissed(DismissReason::ApplicationHidden);
    default:
        return dismissed(DismissReason::Unknown);
    }
}

std::string notification_text(std::string_view text, bool service_reads_markup)
{
    g_autofree char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    if (!service_reads_markup)
        return valid;
    g_autofree char* escaped = g_markup_escape_text(valid, -1);
    return escaped;
}

NotificationTexts notification_texts(std::string_view title, std::string_view body, bool service_reads_markup)
{
    return { notification_text(title, false), notification_text(body, service_reads_markup) };
}

// Owns the proxy of the service and the outcome handlers of the toasts it has shown, by the id
// the service gave each. Lives on the main thread; asynchronous calls keep it alive.
struct FreedesktopNotifier::Dispatcher {
    NotifierOptions options;
    std::optional<dbus::NodeInfo> interfaces;
    GObjectPtr<GDBusProxy> proxy;
    gulong signal_handler { 0 };
    gulong owner_handler { 0 };
    std::map<std::uint32_t, OutcomeHandler> pending;

    ~Dispatcher()
    {
        if (!proxy)
            return;
        g_signal_handler_disconnect(proxy.get(), signal_handler);
        g_signal_handler_disconnect(proxy.get(), owner_handler);
    }

    // The proxy, made on first use. Made only once it works: a failure is tried again with the
    // next toast, since the session bus may come back.
    Result<GDBusProxy*> connection()
    {
        if (proxy)
            return proxy.get();
        if (!interfaces) {
            auto parsed = dbus::parse_interfaces(tarvello_notifications_interface);
            if (!parsed)
                return parsed.error();
            interfaces = std::move(*parsed);
        }
        GErrorOwner error;
        // Not started at construction, so making the proxy never waits for the service to
        // start; the first Notify starts it when the bus can.
        proxy.reset(g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION,
            GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION),
            (*interfaces)->interfaces[0], kServiceName, kObjectPath, kInterface, nullptr, error.out()));
        if (!proxy)
            return make_error("notifier", dbus::error_text(error));
        // The proxy delivers only the signals of the name's current owner, so another program on
        // the bus cannot click our toasts.
        signal_handler = g_signal_connect(proxy.get(), "g-signal", G_CALLBACK(on_signal), this);
        owner_handler = g_signal_connect(proxy.get(), "notify::g-name-owner", G_CALLBACK(on_owner_changed), this);
        return proxy.get();
    }

    void settle(std::uint32_t id, const ToastOutcome& outcome)
    {
        auto found = pending.find(id);
        if (found == pending.end())
            return;
        auto handler = std::move(found->second);
        pending.erase(found);
        handler(outcome);
    }

    // One toast on its way to the service; it keeps the dispatcher alive until the service answered.
    struct Toast {
        std::shared_ptr<Dispatcher> dispatcher;
        ToastContent content;
        ShownHandler on_shown;
        OutcomeHandler on_outcome;
    };

    // Whether the service reads markup decides how the texts are sent, so it is asked for each
    // toast: the service may have been replaced since the last one.
    static void ask_capabilities(GDBusProxy* proxy, Toast* toast)
    {
        g_dbus_proxy_call(proxy, "GetCapabilities", nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeout, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                GVariantPtr reply(g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr));
                // Without an answer, assume the worst: a service that reads markup.
                bool reads_markup = true;
                if (reply) {
                    g_autofree const char** capabilities = nullptr;
                    g_variant_get(reply.get(), "(^a&s)", &capabilities);
                    reads_markup = capabilities && g_strv_contains(capabilities, kMarkupCapability);
                }
                notify(G_DBUS_PROXY(source), static_cast<Toast*>(data), reads_markup);
            },
            toast);
    }

    static void notify(GDBusProxy* proxy, Toast* toast, bool reads_markup)
    {
        const auto& content = toast->content;
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&actions, "s", std::string(kDefaultAction).c_str());
        g_variant_builder_add(&actions, "s", kDefaultActionLabel);
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        if (content.app_identifier)
            g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(content.app_identifier->c_str()));
        auto [title, body] = notification_texts(content.title, content.body, reads_markup);
        auto app_name = notification_text(toast->dispatcher->options.app_name, false);
        g_dbus_proxy_call(proxy, "Notify",
            g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", title.c_str(), body.c_str(), &actions, &hints,
                kServiceExpiry),
            G_DBUS_CALL_FLAGS_NONE, kCallTimeout, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Toast> toast(static_cast<Toast*>(data));
                GErrorOwner error;
                GVariantPtr reply(g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, error.out()));
                if (!reply) {
                    toast->on_shown(make_error("notifier", dbus::error_text(error)));
                    return;
                }
                guint32 id = 0;
                g_variant_get(reply.get(), "(u)", &id);
                toast->dispatcher->pending[id] = std::move(toast->on_outcome);
                toast->on_shown({});
            },
            toast);
    }

    static void on_signal(GDBusProxy*, const char*, const char* signal, GVariant* parameters, gpointer data)
    {
        auto* self = static_cast<Dispatcher*>(data);
        guint32 id = 0;
        if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
            const char* action = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &action);
            self->settle(id, outcome_of_action(action));
        } else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            self->settle(id, outcome_of_close(reason));
        }
    }

    // A service that goes away takes its toasts with it (a new one numbers its toasts afresh):
    // their outcomes will never come.
    static void on_owner_changed(GObject*, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<Dispatcher*>(data);
        g_autofree char* owner = g_dbus_proxy_get_name_owner(self->proxy.get());
        if (!owner)
            self->pending.clear();
    }
};

FreedesktopNotifier::FreedesktopNotifier(NotifierOptions options)
    : m_dispatcher(std::make_shared<Dispatcher>())
{
    m_dispatcher->options = std::move(options);
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

void FreedesktopNotifier::show(ToastContent content, ShownHandler on_shown, OutcomeHandler on_outcome)
{
    auto proxy = m_dispatcher->connection();
    if (!proxy) {
        on_shown(proxy.error());
        return;
    }
    Dispatcher::ask_capabilities(*proxy, new Dispatcher::Toast { m_dispatcher, std::move(content), std::move(on_shown), std::move(on_outcome) });
}

}

namespace tarvello::platform {

std::shared_ptr<Notifier> create_desktop_notifier(NotifierOptions options)
{
    return std::make_shared<freedesktop::FreedesktopNotifier>(std::move(options));
}

}
