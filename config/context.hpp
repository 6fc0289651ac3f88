#pragma once

// The application's built-in configuration: identity, the main window, the security policy, the
// asset scope and the plugin settings. Constant data; the host reads no configuration file.

#include "lib/json.hpp"
#include "shell/shell.hpp"

#include <string>
#include <vector>

namespace tarvello::config {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    shell::Size inner_size;
    shell::Size min_inner_size;
    bool center { true };
    bool decorations { false };
    bool drag_drop { false };
    shell::Theme theme { shell::Theme::Dark };
    shell::Rgba background;
    bool resizable { true };
    bool visible { true };
    bool focused { true };
    bool autoplay_without_gesture { true };
};

struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string package_name;
    std::string authors;
    std::string description;

    WindowConfig main_window;

    std::string service_origin;
    std::string websocket_origin;
    std::string media_host;

    std::string content_security_policy;
    // Patterns relative to the per-user data folder, "$APPLOCALDATA/offline/*".
    std::vector<std::string> asset_protocol_scope;
    Json plugins;
    std::vector<std::string> deep_link_schemes;

    bool devtools { false };
    std::string dev_url;
};

// The outside image hosts the page may show artwork and avatars from.
const std::vector<std::string>& outside_image_sources();

std::string build_content_security_policy(std::string_view service_origin, std::string_view websocket_origin, std::string_view media_host);

Context build_context();

}
