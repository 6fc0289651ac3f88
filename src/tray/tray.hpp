#pragma once

#include "lib/result.hpp"

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::tray {

// Builds the tray icon and its menu. An error ends start-up.
Result<void> build_tray(shell::AppHandle& app);

}
