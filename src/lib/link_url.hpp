#pragma once

// Just enough of the WHATWG URL rules to read links the way a browser would: the scheme is
// lower-cased, the host of a non-special scheme keeps its case, dot segments are resolved and
// characters outside the URL code points are percent-encoded. Pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello {

struct LinkUrl {
    std::string scheme;
    // The host as the URL serialises it; none for URLs like "mailto:x" or "tarvello:/x".
    std::optional<std::string> host;
    bool has_credentials { false };
    std::optional<uint16_t> port;
    // The path segments, percent-encoded; empty when the path does not start with "/".
    std::vector<std::string> segments;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Parses an absolute URL; nullopt when the text is no URL (or is not UTF-8).
std::optional<LinkUrl> parse_url(std::string_view text);

// The scheme of an absolute URL, lower-cased; nullopt when the text does not start with one.
std::optional<std::string> url_scheme(std::string_view text);

// Reads a query as application/x-www-form-urlencoded: pairs in order, duplicates kept, "+" as a
// space, percent escapes decoded, bytes that are no UTF-8 replaced by U+FFFD.
QueryPairs form_urlencoded_pairs(std::string_view query);

}
