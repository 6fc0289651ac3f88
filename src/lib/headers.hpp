#pragma once

// HTTP header fields as the host passes them around: the api scheme, the shared HTTP client and
// the asset scheme all speak this list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

struct HeaderField {
    std::string name;
    std::string value;

    bool operator==(const HeaderField&) const = default;
};
using Headers = std::vector<HeaderField>;

// Case-insensitive header look-up; the first field of that name wins.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

}
