/*
 * Builds the tray icon and turns its menu and click events into playback commands and window
 * actions. The created icon lives in one static slot, filled by build_tray; later updates look it
 * up there and do nothing while the slot is empty. Playback reports arrive through the listener,
 * which passes title, artist and playing flag on to update_tray_now_playing. The icon's callbacks
 * hold the AppHandle by reference, so it has to outlive them.
 */
#include "tray/tray.hpp"

#include "shell/embedded.hpp"
#include "shell/shell.hpp"
#include "window/window.hpp"

namespace tarvello::tray {

namespace {

// Used both to build the menu and to rewrite an entry later, so both places must name the same id.
constexpr std::string_view kTrackItem = "media:track";
constexpr std::string_view kToggleItem = "media:toggle";

class TrayListener final : public media::NowPlayingListener {
public:
    void now_playing_changed(shell::AppHandle& app, const media::NowPlaying* playing) override
    {
        if (!playing) {
            update_tray_now_playing(app, std::nullopt, false);
            return;
        }
        update_tray_now_playing(app, Track { playing->title, playing->artist }, playing->is_playing);
    }
};

std::optional<TrayItems>& items_slot()
{
    static std::optional<TrayItems> items;
    return items;
}

bool is_continuation_byte(unsigned char byte)
{
    // UTF-8 continuation bytes have the form 10xxxxxx. For the dash E2 80 94, E2 masks to C0 and
    // counts as a character, while 80 and 94 mask to 80 and are skipped.
    return (byte & 0xC0) == 0x80;
}

}

std::vector<platform::TrayMenuEntry> tray_menu()
{
    // The track label and the toggle start disabled. Updates keep the label disabled and enable
    // the toggle as soon as there is a track.
    return {
        { std::string(kTrackItem), std::string(kNothingPlaying), false },
        { "", "", true },
        { std::string(kToggleItem), "Play", false },
        { "media:next", "Next", true },
        { "media:previous", "Previous", true },
        { "", "", true },
        { "window:show", "Open Tarvello", true },
        { "app:quit", "Quit Tarvello", true },
    };
}

std::string cut_code_points(std::string_view text, size_t limit)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (is_continuation_byte(static_cast<unsigned char>(text[at])))
            continue;
        if (count == limit)
            return std::string(text.substr(0, at));
        ++count;
    }
    return std::string(text);
}

std::string now_playing_label(const std::optional<Track>& track)
{
    if (!track)
        return std::string(kNothingPlaying);
    if (track->second.empty())
        return track->first;
    return track->first + " \u2014 " + track->second;
}

std::string tray_tooltip(const std::optional<Track>& track)
{
    if (!track)
        return std::string(kTooltip);
    // The name and line break count towards the limit: they take 9 of the 127, leaving 118 code
    // points for the label.
    return cut_code_points(std::string(kTooltip) + "\n" + now_playing_label(track), kTooltipLimit);
}

TrayItems* tray_items()
{
    auto& items = items_slot();
    return items ? &*items : nullptr;
}

void reset_tray_items()
{
    items_slot().reset();
}

bool tray_shown()
{
    auto* items = tray_items();
    return items && items->icon && items->icon->shown();
}

Result<void> build_tray(shell::AppHandle& app)
{
    return build_tray(app, platform::create_tray_icon);
}

Result<void> build_tray(shell::AppHandle& app, const platform::TrayIconFactory& create)
{
    platform::TrayIconLook look { std::string(kTrayId), std::string(kTooltip), std::string(kTooltip),
        shell::embedded_app_icon_png(), tray_menu() };
    platform::TrayIconEvents events {
        [&app](const std::string& id) { on_tray_menu_event(app, id); },
        [&app](platform::TrayIconEvent event) { on_tray_icon_event(app, event); },
    };
    auto icon = create(look, std::move(events));
    if (!icon)
        return icon.error();
    // Reached only when creation succeeded, so a failure leaves the slot as it was.
    items_slot() = TrayItems { std::move(*icon) };
    return {};
}

void update_tray_now_playing(shell::AppHandle&, const std::optional<Track>& track, bool playing)
{
    TrayItems* items = tray_items();
    if (!items)
        return;
    // Failures are ignored: the next report writes everything again.
    (void)items->icon->set_tooltip(tray_tooltip(track));
    (void)items->icon->set_menu_entry(std::string(kTrackItem), cut_code_points(now_playing_label(track), kTrackLabelLimit), false);
    (void)items->icon->set_menu_entry(std::string(kToggleItem), playing ? "Pause" : "Play", track.has_value());
}

std::shared_ptr<media::NowPlayingListener> now_playing_listener()
{
    return std::make_shared<TrayListener>();
}

void on_tray_menu_event(shell::AppHandle& app, const std::string& id)
{
    // An id that matches no branch, such as the track label's, is ignored.
    if (id == "app:quit")
        request_quit(app);
    else if (id == kToggleItem)
        media::emit_media_command(app, platform::MediaAction::Toggle);
    else if (id == "media:next")
        media::emit_media_command(app, platform::MediaAction::Next);
    else if (id == "media:previous")
        media::emit_media_command(app, platform::MediaAction::Previous);
    else if (id == "window:show")
        restore_main_window(app);
}

void on_tray_icon_event(shell::AppHandle& app, platform::TrayIconEvent event)
{
    if (event == platform::TrayIconEvent::Activate)
        show_main_window(app);
}

}
