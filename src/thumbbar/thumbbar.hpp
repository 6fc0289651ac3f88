#pragma once

#include "lib/result.hpp"

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::thumbbar {

// Adds the play/pause, previous and next buttons to the window's taskbar entry where the desktop
// has such a thing.
Result<void> install_thumbbar(shell::AppHandle& app);

}
