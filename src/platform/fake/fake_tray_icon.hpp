#pragma once

// A tray icon that keeps its tooltip and menu in memory, with the handlers the host gave it.

#include "platform/tray_icon.hpp"

#include <algorithm>

namespace tarvello::platform {

class FakeTrayIcon final : public TrayIcon {
public:
    FakeTrayIcon(TrayIconLook given_look, TrayIconEvents given_events)
        : look(std::move(given_look))
        , events(std::move(given_events))
        , tooltip(look.tooltip)
    {
    }

    Result<void> set_tooltip(const std::string& value) override
    {
        tooltip = value;
        return {};
    }

    Result<void> set_menu_entry(const std::string& id, const std::string& text, bool enabled) override
    {
        auto found = std::find_if(look.menu.begin(), look.menu.end(), [&](const TrayMenuEntry& entry) { return entry.id == id; });
        if (id.empty() || found == look.menu.end())
            return make_error("tray", "no menu entry " + id);
        found->text = text;
        found->enabled = enabled;
        return {};
    }

    const TrayMenuEntry& entry(const std::string& id) const
    {
        return *std::find_if(look.menu.begin(), look.menu.end(), [&](const TrayMenuEntry& entry) { return entry.id == id; });
    }

    TrayIconLook look;
    TrayIconEvents events;
    std::string tooltip;
};

// A factory that keeps a pointer to the icon it made (the host owns the icon).
inline TrayIconFactory fake_tray_icon_factory(FakeTrayIcon*& made)
{
    return [&made](const TrayIconLook& look, TrayIconEvents events) -> Result<std::unique_ptr<TrayIcon>> {
        auto icon = std::make_unique<FakeTrayIcon>(look, std::move(events));
        made = icon.get();
        return std::unique_ptr<TrayIcon>(std::move(icon));
    };
}

}
