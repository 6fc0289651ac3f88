#pragma once

#include "lib/result.hpp"
#include "shell/json.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::media {

// What the page reports of the track it plays.
struct NowPlaying {
    std::string title;
    std::string artist;
    std::string album;
    std::optional<std::string> artwork_url;
    bool is_playing { false };
    int64_t position_ms { 0 };
    int64_t duration_ms { 0 };
};

class MediaControls {
public:
    virtual ~MediaControls() = default;
};

// The system media controls, empty until they have been created (and for the whole run when
// creating them failed).
struct MediaState {
    std::mutex mutex;
    std::unique_ptr<MediaControls> controls;
};

// Reads the `playing` argument of media_update; a missing or mistyped key is an error naming it.
Result<NowPlaying> now_playing_from_json(const Json& value);

Result<void> init_media_controls(shell::AppHandle& app);
Result<void> media_update(shell::AppHandle& app, MediaState& state, const NowPlaying& playing);
Result<void> media_clear(shell::AppHandle& app, MediaState& state);

}
