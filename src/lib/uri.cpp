#include "lib/uri.hpp"

namespace tarvello {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::optional<std::string_view> path_for_origin(std::string_view uri, std::string_view scheme, std::string_view host)
{
    auto colon = uri.find("://");
    if (colon == std::string_view::npos || !ascii_iequals(uri.substr(0, colon), scheme))
        return std::nullopt;
    auto rest = uri.substr(colon + 3);
    auto path_start = rest.find_first_of("/?#");
    auto authority = rest.substr(0, path_start);
    if (authority != host)
        return std::nullopt;
    if (path_start == std::string_view::npos)
        return std::string_view("/");
    auto path = rest.substr(path_start);
    path = path.substr(0, path.find_first_of("?#"));
    return path.empty() ? std::string_view("/") : path;
}

std::string ascii_lowercase(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ascii_lowercase(a) == ascii_lowercase(b);
}

}
