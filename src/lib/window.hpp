#pragma once

#include "lib/result.hpp"
#include "shell/shell.hpp"

#include <array>
#include <cstdint>

namespace tarvello {

// Keeps the window on the application's own page: anything else is refused.
bool navigation_guard(shell::AppHandle& app, shell::Window& window, const std::string& url);

// Closing the main window only hides it; the program keeps running in the tray.
void hide_on_close(shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event);

// Own commands of the window. `app_quit` ends the program; the others fail with a short text.
void app_quit(shell::AppHandle& app);
Result<void> window_chrome(shell::AppHandle& app, std::array<uint8_t, 3> background, bool dark);
Result<void> window_set_fullscreen(shell::Window& window, bool enter);

}
