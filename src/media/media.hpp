#pragma once

#include "lib/result.hpp"
#include "platform/media_controls.hpp"
#include "lib/json.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::media {

// What the page reports of the track it plays.
struct NowPlaying {
    std::string title;
    std::string artist;
    std::optional<std::string> album;
    std::optional<std::string> artwork_url;
    bool is_playing { false };
    uint64_t position_ms { 0 };
    uint64_t duration_ms { 0 };
};

// Shows what plays somewhere besides the media controls (the tray, the thumbnail buttons).
// Media tells its listeners; it never calls into them by name.
class NowPlayingListener {
public:
    virtual ~NowPlayingListener() = default;
    // Main thread. `playing` is what the page reported, or null once it cleared the track.
    virtual void now_playing_changed(shell::AppHandle& app, const NowPlaying* playing) = 0;
};

// The presses meant for the page. The desktop's controls, the tray and the thumbnail buttons
// answer from start-up on, before the page has loaded far enough to listen; an event sent then
// would be lost while the press looked accepted. So from the start of each page load of the main
// window until that page first subscribes to the commands, they are held (the newest
// `kHeldMediaCommands` of them) and sent in order when it does. Once the page has subscribed it
// decides for itself what to drop (the sign-in screen drops every press), so presses are sent at
// once from then on, listened for or not.
struct MediaCommandQueue {
    std::mutex mutex;
    bool page_listens { false };
    std::deque<Json> held;
};

inline constexpr size_t kHeldMediaCommands = 16;

// The system media controls, empty until they have been created (and for the whole run when
// creating them failed). Once a holder of the lock failed half-way, nobody touches the controls
// again: `poisoned` stays set. The listeners are told of every update and clear, in their order,
// before the controls; the composition root fills them in before the page runs. `commands` has a
// lock of its own and is never poisoned.
struct MediaState {
    std::mutex mutex;
    bool poisoned { false };
    std::unique_ptr<platform::MediaControls> controls;
    std::vector<std::shared_ptr<NowPlayingListener>> listeners;
    MediaCommandQueue commands;
};

inline constexpr std::string_view kMediaCommandEvent = "tarvello://media-command";

// Reads the `playing` argument of media_update. A missing or mistyped key, null for a required
// key, or a number that is fractional, negative or too large is an error naming the field.
Result<NowPlaying> now_playing_from_json(const Json& value);
// The same from JSON text, where a key given twice is an error too (a parsed value has already
// lost the first of them).
Result<NowPlaying> now_playing_from_text(std::string_view text);

// The artwork URL the controls may show: https URLs, and file:// URLs only for a file inside the
// offline folder (as its canonical path). Anything else shows no artwork.
std::optional<std::string> artwork_for_controls(const std::string& url, const std::filesystem::path& offline_dir);

// Sends "tarvello://media-command" {action} to the page, or holds it until the page listens
// (see MediaCommandQueue); a failure to emit is dropped. The same for the two below.
void emit_media_command(shell::AppHandle& app, platform::MediaAction action);
// Sends {action "seek", positionMs}; a negative position seeks to the start.
void emit_media_seek(shell::AppHandle& app, int64_t position_ms);
// Sends {action "volume", volume} with a volume from 0 to 1; a page that does not know the
// action ignores it.
void emit_media_volume(shell::AppHandle& app, double volume);

// The main window's page subscribed to "tarvello://media-command": the presses held for it go
// out in order, and later ones at once until its next page load. Main thread.
void page_listens_for_media_commands(shell::AppHandle& app);

// Also holds the presses again whenever the main window's page loads afresh or its web process
// ends, whether or not creating the controls succeeds.
Result<void> init_media_controls(shell::AppHandle& app);
Result<void> init_media_controls(shell::AppHandle& app, const platform::MediaControlsFactory& create);
Result<void> media_update(shell::AppHandle& app, MediaState& state, const NowPlaying& playing);
Result<void> media_clear(shell::AppHandle& app, MediaState& state);

}
