#include "media/media.hpp"

#include "shell/shell.hpp"

namespace tarvello::media {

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
