/*
 * Runs the start-up steps in a fixed order on one app handle. Failed media controls or thumbnail
 * buttons are logged and start-up goes on.
 */
#include "lib/setup.hpp"

#include "deep_link/deep_link.hpp"
#include "media/media.hpp"
#include "offline/offline.hpp"
#include "shell/log.hpp"
#include "thumbbar/thumbbar.hpp"
#include "tray/tray.hpp"

namespace tarvello {

Result<void> setup_hook(shell::AppHandle& app)
{
    offline::allow_offline_dir_in_asset_scope(app);
    deep_link::start_deep_links(app);
    if (auto media = media::init_media_controls(app); !media)
        log::warn(log::kLibTarget, "media controls unavailable: " + media.error().message);
    // Returning here skips the thumbnail buttons, but the steps already done are not undone.
    if (auto tray = tray::build_tray(app); !tray)
        return tray.error();
    if (auto thumbbar = thumbbar::install_thumbbar(app); !thumbbar)
        log::warn(log::kLibTarget, "taskbar thumbnail buttons unavailable: " + thumbbar.error().message);
    return {};
}

}
