#pragma once

// Every rejection of the media commands: "invalid" for a now-playing record the page got wrong,
// "media" for the controls themselves. The texts are short and technical.

#include "lib/command_error.hpp"

#include <string_view>

namespace tarvello::media::errors {

inline constexpr std::string_view kInvalid = "invalid";
inline constexpr std::string_view kMedia = "media";

inline constexpr ErrorText kNotAnObject { kInvalid, "expected an object" };
inline constexpr ErrorText kNotJson { kInvalid, "not valid JSON" };
inline constexpr ErrorText kPoisoned { kMedia, "media state poisoned" };
inline constexpr ErrorText kNoMainWindow { kMedia, "no main window" };

}
