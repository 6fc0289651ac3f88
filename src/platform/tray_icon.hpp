#pragma once

// An icon in the desktop's notification area with a pop-up menu.

#include "lib/result.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// One menu entry; an empty id is a separator.
struct TrayMenuEntry {
    std::string id;
    std::string text;
    bool enabled { true };
};

struct TrayIconLook {
    std::string id;
    std::string title;
    std::string tooltip;
    // The icon as a PNG file's bytes.
    std::string_view icon_png;
    std::vector<TrayMenuEntry> menu;
};

enum class TrayIconEvent {
    // The primary click on the icon (left button, on release).
    Activate,
    // The middle click.
    SecondaryActivate,
};

// Called on the main thread.
struct TrayIconEvents {
    std::function<void(const std::string& id)> on_menu;
    std::function<void(TrayIconEvent)> on_icon;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual Result<void> set_tooltip(const std::string& tooltip) = 0;
    virtual Result<void> set_menu_entry(const std::string& id, const std::string& text, bool enabled) = 0;
    // Whether the desktop shows the icon now (a notification-area host is present). Without one
    // the icon cannot be clicked, so nothing may rely on it.
    virtual bool shown() const { return true; }
};

using TrayIconFactory = std::function<Result<std::unique_ptr<TrayIcon>>(const TrayIconLook&, TrayIconEvents)>;

// The desktop's own notification-area icon (a StatusNotifierItem on Linux). Main thread only.
Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconLook& look, TrayIconEvents events);

}
