#pragma once

// The shell's own commands that the page may call ("plugin:<plugin>|<command>"). Each call is
// checked against the main window's capability before anything runs.

#include "shell/bridge.hpp"
#include "shell/shell.hpp"

namespace tarvello::shell {

bool is_shell_command(std::string_view command);

// Runs a shell command for `window`'s page and settles `resolver`. A command the window is not
// granted is refused; a granted one that this shell does not provide is rejected as unavailable.
void run_shell_command(AppHandle& app, Window& window, const BridgeCall& call, const Resolver& resolver);

}
