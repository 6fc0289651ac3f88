/*
 * Assembles the application's settings from build constants and literals into one Context value.
 * The content security policy is derived rather than written out: the image hosts and the three
 * service addresses are joined into a single directive string. build_context therefore fills in
 * the addresses first and then passes them to the policy builder.
 */
#include "config/context.hpp"

#include "config/build_settings.hpp"

namespace tarvello::config {

const std::vector<std::string>& outside_image_sources()
{
    static const std::vector<std::string> sources {
        "https://*.scdn.co",
        "https://*.spotifycdn.com",
        "https://*.googleusercontent.com",
        "https://*.mzstatic.com",
        "https://*.dzcdn.net",
        "https://*.tidal.com",
        "https://*.media-amazon.com",
        "https://*.ssl-images-amazon.com",
        "https://cdn.discordapp.com",
        "https://avatars.githubusercontent.com",
    };
    return sources;
}

std::string build_content_security_policy(std::string_view service_origin, std::string_view websocket_origin, std::string_view media_host)
{
    // Copied into a string because the view can't be joined with + to the literals below.
    std::string service(service_origin);
    std::string image_sources;
    // Each host brings its own leading space, so the list can be appended straight after "asset:"
    // without a separator.
    for (const auto& source : outside_image_sources())
        image_sources += " " + source;
    // A vector keeps the directives in the order written. base-uri, form-action and
    // frame-ancestors don't fall back to default-src in a browser, so dropping one of them lifts
    // that restriction altogether.
    std::vector<std::pair<std::string, std::string>> directives {
        { "default-src", "'self'" },
        { "script-src", "'self'" },
        { "style-src", "'self' 'unsafe-inline'" },
        { "font-src", "'self' data:" },
        { "img-src", "'self' data: blob: asset:" + image_sources + " " + service + " " + std::string(media_host) },
        { "media-src", "'self' blob: " + service + " asset:" },
        { "connect-src", "'self' api://localhost " + service + " " + std::string(websocket_origin) + " asset:" },
        { "worker-src", "'self' blob:" },
        { "object-src", "'none'" },
        { "base-uri", "'self'" },
        { "form-action", "'none'" },
        { "frame-ancestors", "'none'" },
    };
    std::string policy;
    for (const auto& [name, sources] : directives) {
        // The separator goes before every directive but the first, giving "default-src 'self';
        // script-src 'self'; ..." with no trailing semicolon.
        if (!policy.empty())
            policy += "; ";
        policy += name + " " + sources;
    }
    return policy;
}

Context build_context()
{
    Context context;
    context.product_name = "Tarvello";
    context.version = std::string(build::kVersion);
    context.identifier = std::string(build::kAppIdentifier);
    context.package_name = "tarvello-desktop";
    context.authors = "Tarvello";
    context.description = "Tarvello for Linux";

    // A reference, so the assignments below write into the context itself. Fields not set here
    // keep the defaults of WindowConfig, such as no decorations and the dark theme.
    auto& window = context.main_window;
    window.label = "main";
    window.url = "index.html";
    window.title = "Tarvello";
    window.inner_size = { 1280, 820 };
    window.min_inner_size = { 940, 600 };
    window.background = { 0, 0, 0, 255 };

    context.service_origin = std::string(build::kServiceOrigin);
    context.websocket_origin = std::string(build::kWebSocketOrigin);
    context.media_host = std::string(build::kMediaHost);
    // Must follow the three assignments above: it reads the context's own copies, which are empty
    // until then.
    context.content_security_policy = build_content_security_policy(context.service_origin, context.websocket_origin, context.media_host);
    context.asset_protocol_scope = { "$APPLOCALDATA/offline/*" };
    context.plugins = Json { { "deep-link", { { "desktop", { { "schemes", { "tarvello" } } } } } } };
    context.deep_link_schemes = { "tarvello" };

    context.devtools = build::kDebugBuild;
    // Other builds leave dev_url empty.
    if (build::kDebugBuild)
        context.dev_url = std::string(build::kDevServerUrl);
    return context;
}

}
