#pragma once

#include "shell/capability.hpp"

namespace tarvello::config {

// The one grant the application makes: what the page in the window "main" may call of the
// shell's own commands, and the addresses the page may open in the system browser.
const shell::Capability& main_capability();

}
