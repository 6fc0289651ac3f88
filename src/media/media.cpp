#include "media/media.hpp"

#include "shell/shell.hpp"

namespace tarvello::media {

Result<NowPlaying> now_playing_from_json(const Json& value)
{
    if (!value.is_object())
        return make_error("invalid", "playing must be an object");
    NowPlaying playing;
    auto text = [&](const char* key, std::string& out) {
        auto found = value.find(key);
        if (found == value.end() || !found->is_string())
            return false;
        out = found->get<std::string>();
        return true;
    };
    auto number = [&](const char* key, int64_t& out) {
        auto found = value.find(key);
        if (found == value.end() || !found->is_number_integer())
            return false;
        out = found->get<int64_t>();
        return true;
    };
    for (auto [key, out] : { std::pair { "title", &playing.title }, { "artist", &playing.artist }, { "album", &playing.album } }) {
        if (!text(key, *out))
            return make_error("invalid", std::string("invalid key ") + key);
    }
    if (auto artwork = value.find("artworkUrl"); artwork != value.end() && artwork->is_string())
        playing.artwork_url = artwork->get<std::string>();
    else if (artwork == value.end() || !artwork->is_null())
        return make_error("invalid", "invalid key artworkUrl");
    if (auto playing_flag = value.find("isPlaying"); playing_flag != value.end() && playing_flag->is_boolean())
        playing.is_playing = playing_flag->get<bool>();
    else
        return make_error("invalid", "invalid key isPlaying");
    if (!number("positionMs", playing.position_ms))
        return make_error("invalid", "invalid key positionMs");
    if (!number("durationMs", playing.duration_ms))
        return make_error("invalid", "invalid key durationMs");
    return playing;
}

Result<void> init_media_controls(shell::AppHandle& app)
{
    if (!app.get_window("main"))
        return make_error("media", "no main window");
    return make_error("media", "system media controls are not connected yet");
}

Result<void> media_update(shell::AppHandle&, MediaState&, const NowPlaying&)
{
    return {};
}

Result<void> media_clear(shell::AppHandle&, MediaState&)
{
    return {};
}

}
