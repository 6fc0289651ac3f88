#pragma once

// Percent-coding and the origin check the host's own schemes use.

#include "lib/ascii.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// Percent-decodes once. Answers nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

// Percent-decodes once, leniently, as URL readers do: an escape that is not "%" and two hex
// digits stays as written.
std::string percent_decode_lenient(std::string_view text);

// Percent-encodes (upper-case hex) every C0 control, every byte past "~" and every byte in
// `also`; the rest stays as written.
std::string percent_encode(std::string_view text, std::string_view also);

// The path of a URL of the form "<scheme>://<host><path>[?query][#fragment]", still encoded,
// or nullopt when the URL is not of that scheme and host (compared exactly).
std::optional<std::string_view> path_for_origin(std::string_view uri, std::string_view scheme, std::string_view host);

}
