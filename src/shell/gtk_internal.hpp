#pragma once

// Shared by the GTK backend's source files only.

#include "platform/linux/glib_ptr.hpp"
#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::shell {

using tarvello::GBytesPtr;
using tarvello::GErrorOwner;
using tarvello::GLibPtr;
using tarvello::GListPtr;
using tarvello::GObjectPtr;

// Runs `task` on the main thread: now when called there, else from the main loop. The task
// travels with its own destroy notify, so nothing leaks when the loop ends first.
void invoke_on_main(std::function<void()> task);

// A deleter for handles WebKit must see released on the main thread, whichever thread drops the
// owner: it releases them at once there, else from the main loop. Like every owner here it adopts
// the reference it is given.
template<auto Release>
struct ReleaseOnMain {
    template<typename T>
    void operator()(T* handle) const
    {
        if (handle)
            invoke_on_main([handle] { Release(handle); });
    }
};
template<typename T>
using MainThreadObjectPtr = std::unique_ptr<T, ReleaseOnMain<g_object_unref>>;
// Script-message replies are boxed, not GObjects.
using ScriptMessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReleaseOnMain<webkit_script_message_reply_unref>>;
using UserScriptPtr = GLibPtr<WebKitUserScript, webkit_user_script_unref>;
using SecurityOriginPtr = GLibPtr<WebKitSecurityOrigin, webkit_security_origin_unref>;

// Lets the page's own origin show desktop notifications without asking (gtk_web_policy.cpp).
void allow_page_notifications(WebKitWebContext* context);

class GtkWindowImpl;

struct WindowHooks {
    std::function<void(GtkWindowImpl&, WindowEvent&)> on_event;
    std::function<bool(GtkWindowImpl&, const std::string& url)> on_navigation;
    std::function<void(GtkWindowImpl&, Json message, Resolver resolver)> on_message;
    std::function<void(GtkWindowImpl&)> on_load_started;
    // The web view's process ended by itself (crashed, or ended by the system); the view is blank.
    std::function<void(GtkWindowImpl&)> on_web_process_ended;
};

// One GTK window holding one web view. Lives on the main thread; `emit` may be called anywhere.
class GtkWindowImpl final : public Window, public std::enable_shared_from_this<GtkWindowImpl> {
public:
    struct Options {
        std::string label;
        std::string title;
        Size inner_size;
        std::optional<Size> min_inner_size;
        bool center { true };
        bool decorated { false };
        Theme theme { Theme::Dark };
        Rgba background;
        bool devtools { false };
        // Accelerated compositing: the page gains nothing a user sees from it, and its
        // layers' backing stores cost the web process a large share of its memory.
        bool accelerated_compositing { false };
        std::string bridge_script;
        std::string start_url;
    };

    static std::shared_ptr<GtkWindowImpl> create(GtkApplication* application, WebKitWebContext* context, Options options, WindowHooks hooks);
    ~GtkWindowImpl() override;

    const std::string& label() const override { return m_label; }

    bool show() override;
    bool hide() override;
    bool minimize() override;
    bool unminimize() override;
    bool maximize() override;
    bool unmaximize() override;
    bool set_focus() override;
    bool close() override;
    bool center() override;
    bool set_fullscreen(bool fullscreen) override;
    bool set_size(Size size) override;
    bool set_min_size(std::optional<Size> size) override;
    bool set_position(Position position) override;
    bool set_resizable(bool resizable) override;
    bool set_always_on_top(bool on_top) override;
    bool start_dragging() override;
    bool start_resize_dragging(ResizeEdge edge) override;
    bool set_theme(Theme theme) override;
    bool set_background_color(Rgba color) override;

    std::optional<bool> is_visible() const override;
    std::optional<bool> is_minimized() const override;
    std::optional<bool> is_maximized() const override;
    std::optional<bool> is_fullscreen() const override;
    std::optional<bool> is_focused() const override;
    std::optional<Position> outer_position() const override;
    std::optional<Size> outer_size() const override;
    std::optional<Size> inner_size() const override;
    std::optional<Monitor> current_monitor() const override;

    bool emit(std::string_view event, const Json& payload) override;

    WebKitWebView* web_view() const { return m_view; }
    GtkWindow* gtk_window() const { return m_window; }
    // Any thread.
    bool alive() const { return m_alive.load(); }

    // Destroys the GTK window and its web view without asking the window-event handler.
    void destroy();

private:
    GtkWindowImpl(std::string label, WindowHooks hooks);

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_resize_motion(GtkWidget* strip, GdkEventMotion* event, gpointer self);
    static gboolean on_resize_press(GtkWidget* strip, GdkEventButton* event, gpointer self);

    void dispatch_event(WindowEventKind kind, bool* prevent_close = nullptr);
    // A frameless window gets thin strips along its edges that start a resize drag.
    void add_resize_strips(GtkOverlay* overlay);
    void update_resize_strips();
    // GTK holds a window it was told not to resize at no less than its default size (the
    // first size the window had), so a smaller size asked for just before never comes; a
    // fixed window therefore stays resizable to GTK and is held by geometry hints at `fixed`
    // (min = max), and a free one by its minimum size.
    void apply_size_hints(std::optional<Size> fixed);

    std::string m_label;
    WindowHooks m_hooks;
    // Borrowed: GTK owns a toplevel window until it is destroyed, and the window its children
    // (the view, the strips). `destroy` and the window's "destroy" signal clear them.
    GtkWindow* m_window { nullptr };
    WebKitWebView* m_view { nullptr };
    std::vector<GtkWidget*> m_resize_strips;
    bool m_resizable { true };
    std::optional<Size> m_min_size;
    // A size asked for that the window has not yet been given.
    std::optional<Size> m_pending_size;
    GdkWindowState m_state { static_cast<GdkWindowState>(0) };
    std::atomic<bool> m_alive { false };
};

}
