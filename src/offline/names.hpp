#pragma once

// How track ids become file names in the offline folder, and which names the page may hand back.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvello::offline {

inline constexpr std::size_t kNameLimit = 160;
inline constexpr std::string_view kPartSuffix = ".part";

// The first `limit` characters (code points) of `text`, with every character other than an ASCII
// letter, digit or "-" replaced by one "_". Malformed UTF-8 counts one character per bad byte.
std::string sanitize_name(std::string_view text, std::size_t limit);

std::string song_file_name(std::string_view track_id);
std::string artwork_file_name(std::string_view track_id);

// 1 to 200 bytes of ASCII letters, digits, "-", "." and "_", not starting with ".": a bare
// name that can only denote an entry directly inside the offline folder.
bool is_stored_file_name(std::string_view name);

}
