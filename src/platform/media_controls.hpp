#pragma once

// The desktop's media controls (media keys, the system's now-playing overlay): what the host
// shows there and what the user presses. The page owns the player; the controls only mirror it.

#include "lib/result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

enum class PlaybackStatus {
    Stopped,
    Playing,
    Paused,
};

struct MediaMetadata {
    std::string title;
    std::string artist;
    std::optional<std::string> album;
    // Already checked by the caller: an https URL or a file:// URL of an offline artwork file.
    std::optional<std::string> art_url;
    uint64_t duration_ms { 0 };
};

// What a button of the media controls, the tray or the thumbnail toolbar asks the page to do.
enum class MediaAction {
    Play,
    Pause,
    Stop,
    Toggle,
    Next,
    Previous,
};

// The action's name in the page's "tarvello://media-command" event ("play", "toggle", ...).
std::string_view media_action_name(MediaAction action);
// The action of that name (byte for byte); nothing for any other text.
std::optional<MediaAction> parse_media_action(std::string_view name);

// Called on the main thread. A seek arrives with its target, never negative.
struct MediaControlsEvents {
    std::function<void(MediaAction action)> on_button;
    std::function<void(uint64_t position_ms)> on_seek;
    // A volume the user set there, from 0 (silent) to 1 (full).
    std::function<void(double volume)> on_volume;
    // Bring the window to the front; quit the program.
    std::function<void()> on_raise;
    std::function<void()> on_quit;
};

struct MediaControlsOptions {
    // The name people see ("Tarvello") and the name the program is known by on the system.
    std::string display_name;
    std::string name;
    // The desktop entry's file name without ".desktop".
    std::string desktop_entry;
};

class MediaControls {
public:
    virtual ~MediaControls() = default;
    // Replaces everything shown of the track: what `metadata` leaves out is shown as absent.
    virtual Result<void> set_metadata(const MediaMetadata& metadata) = 0;
    virtual Result<void> set_playback(PlaybackStatus status, uint64_t position_ms) = 0;
    // Shows no track at all: nothing of the last one (its metadata, its position), stopped, and
    // none of the buttons that need a track, until the next set_metadata.
    virtual Result<void> clear() = 0;
    // Both at once, so that the desktop hears of one change.
    virtual Result<void> set_now_playing(const MediaMetadata& metadata, PlaybackStatus status, uint64_t position_ms)
    {
        if (auto written = set_metadata(metadata); !written)
            return written;
        return set_playback(status, position_ms);
    }
};

using MediaControlsFactory
    = std::function<Result<std::unique_ptr<MediaControls>>(const MediaControlsOptions&, MediaControlsEvents)>;

// The desktop's own controls (MPRIS on Linux). Main thread only.
Result<std::unique_ptr<MediaControls>> create_media_controls(const MediaControlsOptions& options, MediaControlsEvents events);

}
