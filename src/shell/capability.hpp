#pragma once

// Which of the shell's own commands ("plugin:<plugin>|<command>") a window's page may call.
// A capability grants named permissions to windows by label; each permission allows a list of
// commands, and the URL opener's permission also carries the URLs it may open.

#include "lib/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::shell {

// URLs that may be opened: "https" only, on one of `hosts` exactly, default port, any path.
// Test builds also name the test service's own origin ("http://host:port"), whose stand-in
// authorisation pages the browser is sent to; anything at that exact origin may be opened.
struct UrlScope {
    std::vector<std::string_view> hosts;
    std::string_view plain_origin {};
};

struct Permission {
    std::string_view identifier;
    // The plugin's name as it appears in "plugin:<plugin>|<command>".
    std::string_view plugin;
    std::vector<std::string_view> commands;
    // Set for the opener: the URLs its command may open.
    const UrlScope* url_scope { nullptr };
};

struct Capability {
    std::string_view identifier;
    std::vector<std::string_view> windows;
    std::vector<Permission> permissions;
};

// The permission under which `window_label` may call `command`, or the refusal's text.
Result<const Permission*> check_command(const Capability& capability, std::string_view window_label, std::string_view command);

// The parts of an "https" URL that the opener's scope looks at.
struct HttpsUrl {
    std::string host;
};

// Parses `url` strictly as "https://host[:443]/path...": no user information, no other port,
// no blanks or control characters, a host of letters, digits, '-' and '.'. Anything else is an
// error, so a text that a browser might read differently is refused rather than guessed at.
Result<HttpsUrl> parse_https_url(std::string_view url);

// Whether the opener may open `url` under `scope`; the host is compared without regard to
// ASCII case.
bool url_in_scope(const UrlScope& scope, std::string_view url);

}
