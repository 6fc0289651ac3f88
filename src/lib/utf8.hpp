#pragma once

// UTF-8 as the host accepts it: well-formed sequences only, so no overlong forms, no surrogates
// and nothing past U+10FFFF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The length of the well-formed sequence at the start of `text`, or nullopt (also for no text).
std::optional<std::size_t> utf8_sequence_length(std::string_view text);

bool is_valid_utf8(std::string_view text);

// `text` with every byte that starts no well-formed sequence replaced by U+FFFD, as browsers
// decode form data. (One replacement per bad byte: coarser than the standard's maximal
// subparts, never wrong UTF-8.)
std::string lossy_utf8(std::string_view text);

}
