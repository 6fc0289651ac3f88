/*
 * Builds a GTK window around one WebKit view that loads the page, and turns GTK and WebKit signals
 * into calls on the hooks its owner passed in. The signals carry a plain pointer to the object, so
 * destroy(), which the destructor also calls, disconnects them before that object goes. m_window
 * and m_view are borrowed from GTK and become null once the window is gone, whichever side ended
 * it; requests then answer false and queries an empty optional. Size, minimum size and
 * resizability meet in apply_size_hints(), while m_pending_size keeps a requested size until a
 * configure event confirms it.
 */
#include "shell/gtk_internal.hpp"

#include "shell/bridge.hpp"

namespace tarvello::shell {

namespace {

GdkRGBA to_gdk(Rgba color)
{
    // GDK takes channels from 0 to 1, so 51 becomes 0.2 and 255 becomes 1. The divisor is a double
    // because an integer division would turn a channel of 51 into 0.
    return GdkRGBA { color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0 };
}

}

GtkWindowImpl::GtkWindowImpl(std::string label, WindowHooks hooks)
    : m_label(std::move(label))
    , m_hooks(std::move(hooks))
{
}

// The caller must keep the returned pointer: the signals hold no share in the object, and dropping
// the last one destroys the window. The context is handed to the view when it is constructed.
std::shared_ptr<GtkWindowImpl> GtkWindowImpl::create(GtkApplication* application, WebKitWebContext* context, Options options, WindowHooks hooks)
{
    std::shared_ptr<GtkWindowImpl> self(new GtkWindowImpl(options.label, std::move(hooks)));

    self->m_window = GTK_WINDOW(gtk_application_window_new(application));
    GtkWindow* window = self->m_window;
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.inner_size.width, options.inner_size.height);
    gtk_window_set_decorated(window, options.decorated);
    if (options.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // This needs only m_window, so it can run before the view exists; the background colour has to
    // wait until m_view is set, or it would be refused.
    self->set_min_size(options.min_inner_size);
    self->set_theme(options.theme);

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kBridgeHandlerName.data(), nullptr);
    // The signal's detail after the two colons must equal the name registered through
    // kBridgeHandlerName, or the page's messages never reach on_script_message.
    g_signal_connect(content.get(), "script-message-with-reply-received::tarvello", G_CALLBACK(on_script_message), self.get());
    // The bridge script goes into the top frame of the application's own pages alone, at document
    // start, so it is there before the page's own scripts run. The list ends with a null pointer,
    // as WebKit expects.
    static const char* const kPageOnly[] = { "app://localhost/*", nullptr };
    UserScriptPtr script(webkit_user_script_new(options.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kPageOnly, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());

    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
    webkit_settings_set_enable_developer_extras(settings.get(), options.devtools);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    // Without this branch WebKit's own default policy stays in force; true does not force
    // acceleration on.
    if (!options.accelerated_compositing)
        webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

    // The context, content manager and website policies can be given only at construction, hence
    // g_object_new with properties. The view takes its own references, so the local pointers may
    // let go when this function returns.
    self->m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
        "settings", settings.get(), "website-policies", policies.get(), nullptr));
    self->set_background_color(options.background);

    g_signal_connect(self->m_view, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
    // This handler and the permission handler get no window object as data, so the disconnecting
    // by data in destroy() does not cover them; they must work from their arguments alone.
    g_signal_connect(self->m_view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(self->m_view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), self.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), self.get());
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), self.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), self.get());
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), self.get());

    g_signal_connect(self->m_view, "load-changed", G_CALLBACK(on_load_changed), self.get());
    g_signal_connect(self->m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), self.get());

    if (options.decorated) {
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->m_view));
    } else {
        // A window without decorations has no frame to drag, so an overlay lays resize strips over
        // the view. A decorated window holds the view directly.
        GtkWidget* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(self->m_view));
        self->add_resize_strips(GTK_OVERLAY(overlay));
        gtk_container_add(GTK_CONTAINER(window), overlay);
    }
    gtk_widget_show_all(GTK_WIDGET(window));
    // Showing all children can show the strips too, so their state is settled after that call, not
    // before.
    self->update_resize_strips();
    webkit_web_view_load_uri(self->m_view, options.start_url.c_str());
    // Set last, so events dispatched while the window is still being built find m_alive false.
    self->m_alive = true;
    return self;
}

GtkWindowImpl::~GtkWindowImpl()
{
    destroy();
}

// May be called repeatedly, and after GTK has destroyed the window itself: a null m_window ends it
// at once. As the handlers are disconnected first, closing this way sends no Destroyed event to
// the hooks.
void GtkWindowImpl::destroy()
{
    if (!m_window)
        return;
    // Disconnect first so that no callback reaches this object while GTK tears the window down.
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    // The message handler was connected to the content manager, not to the view, so it needs its
    // own disconnect, made while m_view can still be asked for the manager.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m_view), this);
    for (GtkWidget* strip : m_resize_strips)
        g_signal_handlers_disconnect_by_data(strip, this);
    m_resize_strips.clear();
    // The fields are cleared before GTK destroys the widget, so anything that calls back into this
    // object meanwhile finds the window already gone.
    GtkWindow* window = m_window;
    m_alive = false;
    m_window = nullptr;
    m_view = nullptr;
    gtk_widget_destroy(GTK_WIDGET(window));
}

void GtkWindowImpl::dispatch_event(WindowEventKind kind, bool* prevent_close)
{
    if (!m_hooks.on_event)
        return;
    WindowEvent event { kind, prevent_close };
    m_hooks.on_event(*this, event);
}

// The hook may set the flag through the pointer in the event. True stops GTK's default, which
// destroys the window; with no hook the flag stays false and the window closes.
gboolean GtkWindowImpl::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    bool prevent = false;
    static_cast<GtkWindowImpl*>(self)->dispatch_event(WindowEventKind::CloseRequested, &prevent);
    return prevent;
}

// Reached when GTK destroys the window without destroy(), as after an accepted close. The pointers
// are cleared before the event goes out, so a hook that calls the window gets false or an empty
// optional instead of touching a dead widget.
void GtkWindowImpl::on_destroy(GtkWidget*, gpointer self)
{
    auto* window = static_cast<GtkWindowImpl*>(self);
    window->m_alive = false;
    window->m_window = nullptr;
    window->m_view = nullptr;
    window->m_resize_strips.clear();
    window->dispatch_event(WindowEventKind::Destroyed);
}

gboolean GtkWindowImpl::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self)
{
    auto* window = static_cast<GtkWindowImpl*>(self);
    // Keeps the whole new state, which is_minimized() and is_fullscreen() read later. The event is
    // then passed on, since GTK keeps its own record from it.
    window->m_state = event->new_window_state;
    window->update_resize_strips();
    return FALSE;
}

void GtkWindowImpl::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    auto* window = static_cast<GtkWindowImpl*>(self);
    if (event == WEBKIT_LOAD_STARTED && window->m_hooks.on_load_started)
        window->m_hooks.on_load_started(*window);
}

void GtkWindowImpl::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self)
{
    // Only this program ends a process on purpose, and then it is not waiting for the page.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    auto* window = static_cast<GtkWindowImpl*>(self);
    if (window->m_hooks.on_web_process_ended)
        window->m_hooks.on_web_process_ended(*window);
}

gboolean GtkWindowImpl::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self)
{
    auto* window = static_cast<GtkWindowImpl*>(self);
    // Only a configure event with exactly the requested size settles the request. After asking for
    // 1000 by 700, an event that still reports 800 by 600 leaves it pending.
    if (window->m_pending_size && window->m_pending_size->width == event->width && window->m_pending_size->height == event->height)
        window->m_pending_size.reset();
    return FALSE;
}

gboolean GtkWindowImpl::on_focus_in(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<GtkWindowImpl*>(self)->dispatch_event(WindowEventKind::Focused);
    return FALSE;
}

gboolean GtkWindowImpl::on_focus_out(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<GtkWindowImpl*>(self)->dispatch_event(WindowEventKind::Unfocused);
    return FALSE;
}

bool GtkWindowImpl::show()
{
    if (!m_window)
        return false;
    gtk_widget_show(GTK_WIDGET(m_window));
    return true;
}

bool GtkWindowImpl::hide()
{
    if (!m_window)
        return false;
    gtk_widget_hide(GTK_WIDGET(m_window));
    return true;
}

// Like the other state changes below, this asks the window manager; true means the request was
// made, not that the window has already changed.
bool GtkWindowImpl::minimize()
{
    if (!m_window)
        return false;
    gtk_window_iconify(m_window);
    return true;
}

bool GtkWindowImpl::unminimize()
{
    if (!m_window)
        return false;
    gtk_window_deiconify(m_window);
    return true;
}

bool GtkWindowImpl::maximize()
{
    if (!m_window)
        return false;
    gtk_window_maximize(m_window);
    return true;
}

bool GtkWindowImpl::unmaximize()
{
    if (!m_window)
        return false;
    gtk_window_unmaximize(m_window);
    return true;
}

bool GtkWindowImpl::set_focus()
{
    if (!m_window)
        return false;
    // Presenting also shows a hidden window. The view then takes the keyboard focus, so that keys
    // go to the page.
    gtk_window_present(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    return true;
}

// Goes through the delete event, so on_delete runs and a hook can still keep the window open; true
// means only that closing was requested.
bool GtkWindowImpl::close()
{
    if (!m_window)
        return false;
    gtk_window_close(m_window);
    return true;
}

bool GtkWindowImpl::center()
{
    auto monitor = current_monitor();
    auto size = outer_size();
    if (!monitor || !size)
        return false;
    // The work area's own origin is added, so the window lands on its current monitor and clear of
    // panels. With an area at 0, 32 of 1920 by 1048 and a window of 800 by 600, the position is
    // 560, 256.
    return set_position({ monitor->work_area_position.x + (monitor->work_area_size.width - size->width) / 2,
        monitor->work_area_position.y + (monitor->work_area_size.height - size->height) / 2 });
}

bool GtkWindowImpl::set_fullscreen(bool fullscreen)
{
    if (!m_window)
        return false;
    if (fullscreen)
        gtk_window_fullscreen(m_window);
    else
        gtk_window_unfullscreen(m_window);
    return true;
}

bool GtkWindowImpl::set_size(Size size)
{
    if (!m_window || size.width <= 0 || size.height <= 0)
        return false;
    // A window that is not resizable has equal minimum and maximum sizes, and GTK would hold the
    // resize to the old ones. Moving the limits first lets a window fixed at 800 by 600 go to 1000
    // by 700.
    if (!m_resizable)
        apply_size_hints(size);
    m_pending_size = size;
    gtk_window_resize(m_window, size.width, size.height);
    return true;
}

bool GtkWindowImpl::set_min_size(std::optional<Size> size)
{
    if (!m_window)
        return false;
    m_min_size = size;
    // While the window is fixed the new minimum is only remembered; applying it now would lift the
    // fixed size. set_resizable(true) applies it later. An empty size removes the minimum.
    if (m_resizable)
        apply_size_hints(std::nullopt);
    return true;
}

// A fixed size takes precedence over the minimum. With neither, the hints stay zero, and that call
// is still needed because it clears limits set earlier.
void GtkWindowImpl::apply_size_hints(std::optional<Size> fixed)
{
    GdkGeometry geometry {};
    auto hints = static_cast<GdkWindowHints>(0);
    if (fixed) {
        geometry.min_width = geometry.max_width = fixed->width;
        geometry.min_height = geometry.max_height = fixed->height;
        hints = static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE);
    } else if (m_min_size) {
        geometry.min_width = m_min_size->width;
        geometry.min_height = m_min_size->height;
        hints = GDK_HINT_MIN_SIZE;
    }
    gtk_window_set_geometry_hints(m_window, nullptr, &geometry, hints);
}

bool GtkWindowImpl::set_position(Position position)
{
    if (!m_window)
        return false;
    gtk_window_move(m_window, position.x, position.y);
    return true;
}

bool GtkWindowImpl::set_resizable(bool resizable)
{
    if (!m_window)
        return false;
    m_resizable = resizable;
    if (resizable) {
        apply_size_hints(std::nullopt);
    } else {
        // The size last asked for, even when the window manager has yet to apply it.
        Size size;
        gtk_window_get_size(m_window, &size.width, &size.height);
        // After set_size to 1000 by 700 and an immediate set_resizable(false), GTK may still
        // report 800 by 600; the pending size keeps the window from being locked at the old one.
        apply_size_hints(m_pending_size.value_or(size));
    }
    update_resize_strips();
    return true;
}

bool GtkWindowImpl::set_always_on_top(bool on_top)
{
    if (!m_window)
        return false;
    gtk_window_set_keep_above(m_window, on_top);
    return true;
}

bool GtkWindowImpl::set_theme(Theme theme)
{
    if (!m_window)
        return false;
    // These settings belong to the screen, not to this window, so the change reaches the
    // application's other GTK windows there. Any theme but Dark turns the dark preference off.
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(m_window));
    g_object_set(settings, "gtk-application-prefer-dark-theme", theme == Theme::Dark, nullptr);
    return true;
}

bool GtkWindowImpl::set_background_color(Rgba color)
{
    if (!m_view)
        return false;
    auto rgba = to_gdk(color);
    webkit_web_view_set_background_color(m_view, &rgba);
    return true;
}

// An empty answer means the window is gone, which differs from false. A minimized window still
// counts as visible here, because GTK's flag follows show and hide.
std::optional<bool> GtkWindowImpl::is_visible() const
{
    if (!m_window)
        return std::nullopt;
    return gtk_widget_get_visible(GTK_WIDGET(m_window));
}

std::optional<bool> GtkWindowImpl::is_minimized() const
{
    if (!m_window)
        return std::nullopt;
    // Reads the state from the last window-state event, so right after minimize() it may still
    // give the earlier answer.
    return (m_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

std::optional<bool> GtkWindowImpl::is_maximized() const
{
    if (!m_window)
        return std::nullopt;
    return gtk_window_is_maximized(m_window) != FALSE;
}

std::optional<bool> GtkWindowImpl::is_fullscreen() const
{
    if (!m_window)
        return std::nullopt;
    return (m_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

std::optional<bool> GtkWindowImpl::is_focused() const
{
    if (!m_window)
        return std::nullopt;
    return gtk_window_is_active(m_window) != FALSE;
}

std::optional<Position> GtkWindowImpl::outer_position() const
{
    if (!m_window)
        return std::nullopt;
    Position position;
    gtk_window_get_position(m_window, &position.x, &position.y);
    return position;
}

std::optional<Size> GtkWindowImpl::outer_size() const
{
    if (!m_window)
        return std::nullopt;
    Size size;
    gtk_window_get_size(m_window, &size.width, &size.height);
    return size;
}

std::optional<Size> GtkWindowImpl::inner_size() const
{
    if (!m_view)
        return std::nullopt;
    return Size { gtk_widget_get_allocated_width(GTK_WIDGET(m_view)), gtk_widget_get_allocated_height(GTK_WIDGET(m_view)) };
}

std::optional<Monitor> GtkWindowImpl::current_monitor() const
{
    if (!m_window)
        return std::nullopt;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(m_window));
    // Before the window is realized it has no GDK surface, so the primary monitor stands in. A
    // display may name no primary monitor, which gives an empty answer and makes center() return
    // false.
    GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : gdk_display_get_primary_monitor(display);
    if (!monitor)
        return std::nullopt;
    GdkRectangle geometry;
    GdkRectangle work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const char* model = gdk_monitor_get_model(monitor);
    return Monitor { model ? model : "", { geometry.x, geometry.y }, { geometry.width, geometry.height }, { work_area.x, work_area.y },
        { work_area.width, work_area.height }, static_cast<double>(gdk_monitor_get_scale_factor(monitor)) };
}

}
