#pragma once

#include "shell/shell.hpp"

namespace tarvello {

// Dispatches a call of one of the host's own commands.
void invoke_handler(shell::AppHandle& app, shell::Invoke invoke);

}
