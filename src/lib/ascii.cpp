#include "lib/ascii.hpp"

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
    return a.size() == b.size() && ascii_lowercase(a) == ascii_lowercase(b);
}

}
