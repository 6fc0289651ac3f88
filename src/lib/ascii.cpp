/*
 * Folds and compares text by ASCII case alone: other bytes stay unchanged, and texts of different
 * length are unequal.
 */
#include "lib/ascii.hpp"

#include <algorithm>

namespace tarvello {

std::string ascii_lowercase(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = ascii_lower(c);
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}
