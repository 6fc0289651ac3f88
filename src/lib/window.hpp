#pragma once

#include "shell/shell.hpp"

namespace tarvello {

// Keeps the window on the application's own page: anything else is refused.
bool navigation_guard(shell::AppHandle& app, shell::Window& window, const std::string& url);

// Closing the main window only hides it; the program keeps running in the tray.
void hide_on_close(shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event);

}
