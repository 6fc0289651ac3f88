#pragma once

// The notification-area icon: shows what plays, drives the player and brings the window back or
// quits (closing the window only hides it).

#include "lib/result.hpp"
#include "media/media.hpp"
#include "platform/tray_icon.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::tray {

inline constexpr std::string_view kTrayId = "tarvello-tray";
inline constexpr std::string_view kTooltip = "Tarvello";
inline constexpr std::string_view kNothingPlaying = "Nothing playing";
inline constexpr size_t kTooltipLimit = 127;
inline constexpr size_t kTrackLabelLimit = 64;

// The eight menu entries in their order; separators have an empty id.
std::vector<platform::TrayMenuEntry> tray_menu();

// A track's title and artist text.
using Track = std::pair<std::string, std::string>;

// "title — artist", the title alone when the artist text is empty, "Nothing playing" without a
// track.
std::string now_playing_label(const std::optional<Track>& track);
std::string tray_tooltip(const std::optional<Track>& track);
// The first `limit` code points of UTF-8 `text`; never cuts inside a character's encoding.
std::string cut_code_points(std::string_view text, size_t limit);

// What build_tray leaves for later updates: the icon with its menu. Main thread only.
struct TrayItems {
    std::unique_ptr<platform::TrayIcon> icon;
};

// The registered items, or null before build_tray (and after reset_tray_items).
TrayItems* tray_items();
void reset_tray_items();
// Whether the desktop shows the tray icon now, so that a hidden window can be brought back.
bool tray_shown();

// Builds the tray icon and its menu. An error ends start-up.
Result<void> build_tray(shell::AppHandle& app);
Result<void> build_tray(shell::AppHandle& app, const platform::TrayIconFactory& create);

// Rewrites the tooltip, the track label and the toggle item; failures are ignored.
void update_tray_now_playing(shell::AppHandle& app, const std::optional<Track>& track, bool playing);
// Keeps the tray in line with what media reports (through update_tray_now_playing).
std::shared_ptr<media::NowPlayingListener> now_playing_listener();

void on_tray_menu_event(shell::AppHandle& app, const std::string& id);
void on_tray_icon_event(shell::AppHandle& app, platform::TrayIconEvent event);

}
