// The main window's capability, as data. Reviewing a change to what the page may do means
// reading this file only.

#include "config/capabilities/main.hpp"

#include "config/build_settings.hpp"

namespace tarvello::config {

// Both tables are function-local statics: the first call builds them, with the language guarding
// against two threads doing so at once, and later calls hand out the same object. Their order
// matters. The capability stores the address of the opener scope, so the scope has to be built
// before it and has to live at least as long. Making the scope an ordinary local would leave that
// pointer dangling as soon as the first call returned.
const shell::Capability& main_capability()
{
    // Account connections open the authorisation pages of these services; the product's site and
    // the invitation and store hosts are linked from the page.
    static const shell::UrlScope opener_scope { {
        "www.tarvello.example",
        "accounts.spotify.com",
        "discord.com",
        "accounts.google.com",
        "github.com",
        "play.google.com",
        "discord.gg",
        "www.instagram.com",
    },
        // Test builds send the browser to the test service's stand-in authorisation pages.
        config::build::kTestHooks ? config::build::kServiceOrigin : std::string_view {} };
    // The window list holds the same label that build_context gives the main window, so a rename
    // has to change both. Each entry carries an identifier, the plugin it concerns and the command
    // names it grants. The plugin is part of the meaning, because names repeat: "show" is listed
    // for both "notification" and "window", and "new" for "image", "menu" and "tray". The default
    // window entry mostly reads state, such as "is_minimized", while "minimize" has an entry of
    // its own, so one such action can be withdrawn without touching the others. Only the open_url
    // entry has a fourth value, the address scope.
    static const shell::Capability capability {
        "main-capability",
        { "main" },
        {
            { "core:app:default", "app",
                { "name", "version", "identifier", "bundle_type", "shell_version", "supports_multiple_windows", "register_listener",
                    "remove_listener" } },
            { "core:event:default", "event", { "listen", "unlisten", "emit", "emit_to" } },
            { "core:image:default", "image", { "new", "from_bytes", "from_path", "rgba", "size" } },
            { "core:menu:default", "menu",
                { "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
                    "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
                    "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon" } },
            { "core:path:default", "path",
                { "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute" } },
            { "core:resources:default", "resources", { "close" } },
            { "core:tray:default", "tray",
                { "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
                    "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click" } },
            { "core:webview:default", "webview", { "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools" } },
            { "core:window:default", "window",
                { "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size", "is_fullscreen",
                    "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable", "is_maximizable", "is_minimizable",
                    "is_closable", "is_visible", "is_enabled", "is_always_on_top", "title", "current_monitor", "primary_monitor",
                    "monitor_from_point", "available_monitors", "cursor_position", "theme", "activity_name", "scene_identifier",
                    "internal_toggle_maximize" } },
            { "core:window:allow-start-dragging", "window", { "start_dragging" } },
            { "core:window:allow-minimize", "window", { "minimize" } },
            { "core:window:allow-maximize", "window", { "maximize" } },
            { "core:window:allow-toggle-maximize", "window", { "toggle_maximize" } },
            { "core:window:allow-unmaximize", "window", { "unmaximize" } },
            { "core:window:allow-close", "window", { "close" } },
            { "core:window:allow-hide", "window", { "hide" } },
            { "core:window:allow-show", "window", { "show" } },
            { "core:window:allow-set-focus", "window", { "set_focus" } },
            { "core:window:allow-set-fullscreen", "window", { "set_fullscreen" } },
            { "core:window:allow-set-size", "window", { "set_size" } },
            { "core:window:allow-set-min-size", "window", { "set_min_size" } },
            { "core:window:allow-set-position", "window", { "set_position" } },
            { "core:window:allow-set-resizable", "window", { "set_resizable" } },
            { "core:window:allow-set-always-on-top", "window", { "set_always_on_top" } },
            { "core:window:allow-center", "window", { "center" } },
            { "deep-link:default", "deep-link", { "get_current" } },
            { "notification:default", "notification",
                { "is_permission_granted", "request_permission", "permission_state", "check_permissions", "notify", "show", "batch",
                    "cancel", "get_pending", "get_active", "remove_active", "register_action_types", "register_listener",
                    "remove_listener", "list_channels", "create_channel", "delete_channel" } },
            { "opener:allow-open-url", "opener", { "open_url" }, &opener_scope },
            { "os:default", "os", { "platform", "version" } },
            { "process:allow-restart", "process", { "restart" } },
        },
    };
    // Callers get a reference to the shared constant, not a fresh copy, so they may keep it for
    // the whole run, and the scope pointer inside it stays good for as long. Since the tables are
    // filled from constants alone, the result doesn't depend on who calls first or when.
    return capability;
}

}
