/*
 * Decodes and encodes percent escapes byte by byte and matches a URL against one origin. Neither
 * decoder checks that its result is UTF-8, so callers that need text must do so.
 */
#include "lib/uri.hpp"

namespace tarvello {

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%4" at the end is malformed.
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

std::string percent_decode_lenient(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        // Only the "%" is copied and the scan resumes right after it, so "%%41" becomes "%A".
        out.push_back(text[i]);
    }
    return out;
}

std::string percent_encode(std::string_view text, std::string_view also)
{
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // "%" itself is escaped only when `also` holds it; a caller encoding raw text must list it
        // to get the same text back from decoding.
        if (byte >= 0x20 && byte <= 0x7E && also.find(c) == std::string_view::npos) {
            out.push_back(c);
            continue;
        }
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}

std::optional<std::string_view> path_for_origin(std::string_view uri, std::string_view scheme, std::string_view host)
{
    auto colon = uri.find("://");
    // The scheme matches in either case, unlike the host below.
    if (colon == std::string_view::npos || !ascii_iequals(uri.substr(0, colon), scheme))
        return std::nullopt;
    auto rest = uri.substr(colon + 3);
    auto path_start = rest.find_first_of("/?#");
    auto authority = rest.substr(0, path_start);
    // The authority includes any port or user information, so "host:80" does not match "host".
    if (authority != host)
        return std::nullopt;
    if (path_start == std::string_view::npos)
        return std::string_view("/");
    auto path = rest.substr(path_start);
    // The result is a view into `uri` and must not outlive it. With "?q" straight after the host
    // nothing is left, so "/" is returned.
    path = path.substr(0, path.find_first_of("?#"));
    return path.empty() ? std::string_view("/") : path;
}

}
