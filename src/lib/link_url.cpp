/*
 * Parses by cutting down one cleaned copy of the text: the scheme comes off the front, the
 * fragment and query off the back, then the authority, and what is left is the path. parse_url
 * gives each piece to its own helper and stops with nullopt when the scheme, host or port breaks a
 * rule. The rest that split_scheme returns is a view into the cleaned copy, so that copy must
 * outlive it. form_urlencoded_pairs works on its own and expects a query without its "?".
 */
#include "lib/link_url.hpp"

#include "lib/ascii.hpp"
#include "lib/uri.hpp"
#include "lib/utf8.hpp"

namespace tarvello {

namespace {

using Byte = unsigned char;

// What each part of a URL percent-encodes besides C0 controls and non-ASCII bytes.
constexpr std::string_view kC0ControlSet = "";
// None of the sets from here on holds "%", so escapes already in the text survive: "a%20b" stays
// as it is and does not become "a%2520b".
constexpr std::string_view kFragmentSet = " \"<>`";
constexpr std::string_view kQuerySet = " \"#<>";
constexpr std::string_view kSpecialQuerySet = " \"#<>'";
constexpr std::string_view kPathSet = " \"#<>?^`{}";

// Strips leading and trailing C0 controls and spaces and removes tabs and line breaks.
std::string clean_input(std::string_view text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && static_cast<Byte>(text[start]) <= 0x20)
        ++start;
    while (end > start && static_cast<Byte>(text[end - 1]) <= 0x20)
        --end;
    std::string out;
    out.reserve(end - start);
    for (char c : text.substr(start, end - start)) {
        if (c != '\t' && c != '\n' && c != '\r')
            out.push_back(c);
    }
    return out;
}

// The scheme and the rest after its ":", or nullopt when the text does not start with a scheme.
std::optional<std::pair<std::string, std::string_view>> split_scheme(std::string_view text)
{
    if (text.empty() || !is_ascii_alpha(text.front()))
        return std::nullopt;
    size_t i = 1;
    while (i < text.size() && (is_ascii_alpha(text[i]) || is_ascii_digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    // The colon must follow the scheme characters directly: "a/b:c" stops at "/" and has no
    // scheme.
    if (i == text.size() || text[i] != ':')
        return std::nullopt;
    std::string scheme;
    for (char c : text.substr(0, i))
        scheme.push_back(ascii_lower(c));
    return std::pair { std::move(scheme), text.substr(i + 1) };
}

bool is_special(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" || scheme == "file";
}

bool is_forbidden_host_code_point(char c)
{
    return c == '\0' || std::string_view("\t\n\r #/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

bool is_single_dot(std::string_view segment)
{
    return segment == "." || segment == "%2e" || segment == "%2E";
}

bool is_double_dot(std::string_view segment)
{
    // The shortest spelling is ".." with 2 characters and the longest "%2e%2e" with 6, so other
    // lengths need no lower-cased copy.
    if (segment.size() < 2 || segment.size() > 6)
        return false;
    std::string lowered;
    for (char c : segment)
        lowered.push_back(ascii_lower(c));
    return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

bool is_slash(char c, bool special)
{
    return c == '/' || (special && c == '\\');
}

// Splits a path that starts with a slash into segments, resolving "." and "..".
std::vector<std::string> parse_segments(std::string_view path, bool special)
{
    std::vector<std::string> segments;
    // Skips the leading slash, which the caller must have checked for. The path "/" thus gives one
    // empty segment.
    size_t start = 1;
    while (true) {
        size_t end = start;
        while (end < path.size() && !is_slash(path[end], special))
            ++end;
        auto segment = path.substr(start, end - start);
        bool last = end >= path.size();
        if (is_double_dot(segment)) {
            if (!segments.empty())
                segments.pop_back();
            // A dot segment at the end still names a folder, so an empty segment stands for the
            // trailing slash: "/a/b/.." becomes "a" and "".
            if (last)
                segments.emplace_back();
        } else if (is_single_dot(segment)) {
            if (last)
                segments.emplace_back();
        } else {
            segments.push_back(percent_encode(segment, kPathSet));
        }
        if (last)
            return segments;
        start = end + 1;
    }
}

std::optional<std::string> parse_ipv6_literal(std::string_view host)
{
    // The caller has seen only the "[", so the closing bracket is checked here. "[]" is too short
    // to hold an address.
    if (host.size() < 3 || host.back() != ']')
        return std::nullopt;
    auto inner = host.substr(1, host.size() - 2);
    if (inner.find(':') == std::string_view::npos)
        return std::nullopt;
    std::string out = "[";
    for (char c : inner) {
        if (hex_value(c) < 0 && c != ':' && c != '.')
            return std::nullopt;
        out.push_back(ascii_lower(c));
    }
    return out + "]";
}

std::optional<std::string> parse_host(std::string_view host, bool special)
{
    if (!host.empty() && host.front() == '[')
        return parse_ipv6_literal(host);
    // The host of a non-special scheme is checked as written, without decoding it first.
    if (!special) {
        for (char c : host) {
            if (is_forbidden_host_code_point(c))
                return std::nullopt;
        }
        return percent_encode(host, kC0ControlSet);
    }
    // A domain: decoded and lower-cased. Internationalised names are kept as they are.
    auto domain = percent_decode_lenient(host);
    if (domain.empty() || !is_valid_utf8(domain))
        return std::nullopt;
    // The check has to follow the decoding: "a%2Fb" turns into "a/b" and is refused for its slash.
    // A "%" still present here was no valid escape, or was itself escaped as "%25".
    for (auto& c : domain) {
        if (is_forbidden_host_code_point(c) || static_cast<Byte>(c) < 0x20 || c == '%' || c == 0x7F)
            return std::nullopt;
        c = ascii_lower(c);
    }
    return domain;
}

// The outer nullopt means a bad port; a filled outer value with nothing inside means no port was
// given, as in "host:".
std::optional<std::optional<uint16_t>> parse_port(std::string_view text)
{
    if (text.empty())
        return std::optional<uint16_t>();
    unsigned value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps the sum small: it is at most 65535 * 10 + 9 = 655359
        // before the test, so a long run of digits cannot overflow it.
        if (value > 65535)
            return std::nullopt;
    }
    return std::optional<uint16_t>(static_cast<uint16_t>(value));
}

// Reads "[userinfo@]host[:port]" into the URL; false when it breaks the rules.
bool parse_authority(std::string_view authority, bool special, LinkUrl& url)
{
    // The last "@" ends the user information, so "a@b@host" has the host "host". An "@" with
    // nothing before it does not count as credentials.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        url.has_credentials = at > 0;
        authority = authority.substr(at + 1);
        if (authority.empty())
            return false;
    }
    size_t colon = std::string_view::npos;
    bool in_brackets = false;
    // Colons inside brackets belong to the address: in "[::1]:80" the port starts at the colon
    // after "]".
    for (size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[')
            in_brackets = true;
        else if (authority[i] == ']')
            in_brackets = false;
        else if (authority[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    auto host_text = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        if (host_text.empty())
            return false;
        auto port = parse_port(authority.substr(colon + 1));
        if (!port)
            return false;
        url.port = *port;
    }
    if (special && host_text.empty() && url.scheme != "file")
        return false;
    // An empty host is stored as an empty string, which keeps it apart from a URL with no
    // authority at all.
    auto host = host_text.empty() ? std::optional<std::string>("") : parse_host(host_text, special);
    if (!host)
        return false;
    url.host = std::move(host);
    return true;
}

}

std::optional<std::string> url_scheme(std::string_view text)
{
    auto cleaned = clean_input(text);
    auto split = split_scheme(cleaned);
    if (!split)
        return std::nullopt;
    return std::move(split->first);
}

std::optional<LinkUrl> parse_url(std::string_view text)
{
    if (!is_valid_utf8(text))
        return std::nullopt;
    auto cleaned = clean_input(text);
    auto split = split_scheme(cleaned);
    if (!split)
        return std::nullopt;
    LinkUrl url;
    url.scheme = std::move(split->first);
    bool special = is_special(url.scheme);
    std::string_view rest = split->second;

    // The fragment must come off before the query is looked for, since a "?" after "#" belongs to
    // the fragment: "/x#a?b" has no query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = percent_encode(rest.substr(hash + 1), kFragmentSet);
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = percent_encode(rest.substr(question + 1), special ? kSpecialQuerySet : kQuerySet);
        rest = rest.substr(0, question);
    }

    // Special schemes other than "file" have an authority even without slashes, so "http:host"
    // reads "host" as its host. The rest need "//".
    bool has_authority = special ? url.scheme != "file" || rest.starts_with("//") : rest.starts_with("//");
    if (has_authority) {
        size_t start = 0;
        while (start < rest.size() && is_slash(rest[start], special))
            ++start;
        if (!special)
            start = 2;
        size_t end = start;
        while (end < rest.size() && !is_slash(rest[end], special))
            ++end;
        if (!parse_authority(rest.substr(start, end - start), special, url))
            return std::nullopt;
        rest = rest.substr(end);
    }
    if (!rest.empty() && is_slash(rest.front(), special))
        url.segments = parse_segments(rest, special);
    else if (special)
        url.segments.emplace_back();
    return url;
}

QueryPairs form_urlencoded_pairs(std::string_view query)
{
    QueryPairs pairs;
    size_t start = 0;
    // Equality is allowed because a start at the very end is still valid for substr. The last
    // piece sets start to size + 1, which ends the loop.
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        auto sequence = query.substr(start, end - start);
        start = end + 1;
        // Empty pieces add no pair: "a=1&&b=2" gives two.
        if (sequence.empty())
            continue;
        // Only the first "=" divides, so "a=b=c" is "a" with "b=c". Without one, the whole piece
        // is the name and the value is empty.
        auto equals = sequence.find('=');
        auto name = std::string(sequence.substr(0, equals));
        auto value = equals == std::string_view::npos ? std::string() : std::string(sequence.substr(equals + 1));
        // Plus signs are replaced before decoding, so an escaped plus survives: "a%2Bb+c" becomes
        // "a+b c". Decoding can produce stray bytes, so the UTF-8 repair comes last.
        for (auto* part : { &name, &value }) {
            for (auto& c : *part) {
                if (c == '+')
                    c = ' ';
            }
            *part = lossy_utf8(percent_decode_lenient(*part));
        }
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

}
