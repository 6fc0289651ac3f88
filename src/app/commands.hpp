#pragma once

// The one command table: every name the page calls, the host's own 24 and the plugin commands
// ("plugin:<plugin>|<command>") a window's capability grants; their arguments, where each runs
// and how its result becomes the page's answer.

#include "shell/shell.hpp"

#include <string_view>

namespace tarvello {

// Dispatches a call from a window's page. Runs on the main thread. A plugin command the window's
// capability does not grant is refused before anything runs. The short commands answer before it
// returns, the notification questions from the main loop, the others from a task on the shared
// runtime. Any other name is rejected at once with a text naming it.
void invoke_handler(shell::AppHandle& app, shell::Invoke invoke);

// Whether `command` is one of the host's own commands, the ones without a plugin prefix (byte
// for byte).
bool is_own_command(std::string_view command);

}
