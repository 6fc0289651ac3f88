#pragma once

// URLs as the HTTP client itself reads them, so that what the host checks is what it sends.

#include <optional>
#include <string>
#include <string_view>

namespace tarvello::net {

struct Url {
    std::string scheme;
    // Lower case; an IPv6 literal keeps its brackets.
    std::string host;
    // The explicit port, or the scheme's default one.
    unsigned port { 0 };
    // Still percent-encoded, as it will be sent.
    std::string path;
    std::optional<std::string> query;
    // The whole URL in the client's normal form.
    std::string text;
};

// Parses an absolute http or https URL; nullopt for anything else.
std::optional<Url> parse_url(std::string_view text);

bool same_origin(const Url& a, const Url& b);

// "scheme://host:port", with the port always written.
std::string origin_of(const Url& url);

// True for an IPv4 literal or a bracketed IPv6 literal.
bool is_ip_literal(std::string_view host);

}
