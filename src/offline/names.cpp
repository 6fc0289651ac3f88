/*
 * Builds file names from track ids and checks names handed back, so a name can be joined to a
 * folder.
 */
#include "offline/names.hpp"

#include "lib/ascii.hpp"
#include "lib/utf8.hpp"

namespace tarvello::offline {

std::string sanitize_name(std::string_view text, std::size_t limit)
{
    std::string name;
    while (!text.empty() && name.size() < limit) {
        auto length = utf8_sequence_length(text).value_or(1);
        // Any multi-byte character becomes a single "_", so "a.é" turns into "a__".
        name.push_back(length == 1 && (is_ascii_alnum(text[0]) || text[0] == '-') ? text[0] : '_');
        text.remove_prefix(length);
    }
    return name;
}

// At most 160 + 6 bytes, which stays within the 200 that `is_stored_file_name` accepts.
std::string song_file_name(std::string_view track_id)
{
    return sanitize_name(track_id, kNameLimit) + ".audio";
}

std::string artwork_file_name(std::string_view track_id)
{
    return sanitize_name(track_id, kNameLimit) + ".art";
}

bool is_stored_file_name(std::string_view name)
{
    if (name.empty() || name.size() > 200 || name.front() == '.')
        return false;
    for (unsigned char c : name) {
        if (!is_ascii_alnum(c) && c != '-' && c != '.' && c != '_')
            return false;
    }
    return true;
}

}
