/*
 * Decides whether a window may call a plugin command and whether a URL lies within a scope.
 * check_command returns the permission that matched, whose url_scope can then be handed to
 * url_in_scope; that function relies on parse_https_url to reduce the URL to a host. What matches
 * no grant is refused.
 */
#include "shell/capability.hpp"

#include "lib/uri.hpp"

#include <algorithm>

namespace tarvello::shell {

namespace {

constexpr std::string_view kPrefix = "plugin:";

bool contains(const std::vector<std::string_view>& list, std::string_view item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool host_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

Error not_opened(std::string_view why)
{
    return make_error("forbidden", "The URL is not allowed: " + std::string(why) + ".");
}

}

Result<const Permission*> check_command(const Capability& capability, std::string_view window_label, std::string_view command)
{
    auto refused = [&] {
        return make_error("forbidden", "command " + std::string(command) + " not allowed for window " + std::string(window_label));
    };
    if (!contains(capability.windows, window_label) || !command.starts_with(kPrefix))
        return refused();
    auto name = command.substr(kPrefix.size());
    // "plugin:opener|open_url" splits into plugin "opener" and operation "open_url"; a second bar
    // would stay in the operation.
    auto bar = name.find('|');
    if (bar == std::string_view::npos)
        return refused();
    auto plugin = name.substr(0, bar);
    auto operation = name.substr(bar + 1);
    for (const auto& permission : capability.permissions) {
        if (permission.plugin == plugin && contains(permission.commands, operation))
            return &permission;
    }
    return refused();
}

Result<HttpsUrl> parse_https_url(std::string_view url)
{
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and be
    // taken for control characters.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\'; }))
        return not_opened("it holds blanks, control characters or backslashes");
    constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size() || !ascii_iequals(url.substr(0, kScheme.size()), kScheme))
        return not_opened("only https addresses can be opened");
    auto rest = url.substr(kScheme.size());
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return not_opened("it carries user information");
    auto host = authority;
    if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        // A colon with nothing after it is refused too.
        if (authority.substr(colon + 1) != "443")
            return not_opened("only the default port is allowed");
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), host_character))
        return not_opened("its host is not a plain host name");
    return HttpsUrl { std::string(host) };
}

bool url_in_scope(const UrlScope& scope, std::string_view url)
{
    auto parsed = parse_https_url(url);
    if (!parsed)
        return false;
    return std::any_of(scope.hosts.begin(), scope.hosts.end(), [&](std::string_view allowed) {
        return ascii_iequals(parsed->host, allowed);
    });
}

}
