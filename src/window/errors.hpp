#pragma once

// Every failure of the window commands: one code word, short technical texts.

#include "lib/command_error.hpp"

#include <string_view>

namespace tarvello::window_errors {

inline constexpr std::string_view kWindow = "window";

inline constexpr ErrorText kGone { kWindow, "the window is gone" };
inline constexpr ErrorText kNoMainWindow { kWindow, "no main window" };
inline constexpr ErrorText kThemeRefused { kWindow, "the window's theme could not be set" };

}
