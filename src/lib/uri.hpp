#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// Percent-decodes once. Answers nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

// The path of a URL of the form "<scheme>://<host><path>[?query][#fragment]", still encoded,
// or nullopt when the URL is not of that scheme and host (compared exactly).
std::optional<std::string_view> path_for_origin(std::string_view uri, std::string_view scheme, std::string_view host);

std::string ascii_lowercase(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

}
