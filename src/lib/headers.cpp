/*
 * Looks a field up by linear scan; an empty value still counts as found.
 */
#include "lib/headers.hpp"

#include "lib/uri.hpp"

namespace tarvello {

std::optional<std::string> find_header(const Headers& headers, std::string_view name)
{
    for (const auto& field : headers) {
        if (ascii_iequals(field.name, name))
            return field.value;
    }
    return std::nullopt;
}

}
