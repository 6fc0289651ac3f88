#pragma once

#include "shell/shell.hpp"

namespace tarvello {

// Runs once on the main thread when the main window exists. Only the tray can make it fail.
Result<void> setup_hook(shell::AppHandle& app);

}
