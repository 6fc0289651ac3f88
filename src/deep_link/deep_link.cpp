/*
 * Turns links of the application's own scheme into events for the page or a sign-in task. Links
 * from the start, from a second instance and from the deep-link service all end in
 * handle_deep_link, which acts on what classify_link returns. Navigation also depends on
 * DeepLinkState: a path waits in pending_path until deep_link_ready collects it, and a new page
 * load in the main window makes later paths wait again.
 */
#include "deep_link/deep_link.hpp"

#include "window/window.hpp"
#include "shell/runtime.hpp"
#include "shell/shell.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvello::deep_link {

namespace {

constexpr std::string_view kScheme = "tarvello";
constexpr std::string_view kSchemePrefix = "tarvello://";
constexpr std::string_view kCallbackSegment = "callback";
constexpr size_t kMaxIdLength = 200;
constexpr std::array<std::string_view, 7> kContentKinds { "jam", "user", "track", "album", "blend", "artist", "playlist" };

bool is_id_character(char c)
{
    // Slash, percent sign and space are left out, so an id stays a single segment of the path
    // built from it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool is_content_id(std::string_view id)
{
    // The empty test is needed because all_of is true for an empty range.
    return !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), is_id_character);
}

bool first_segment_is(const LinkUrl& url, std::string_view segment)
{
    return !url.segments.empty() && url.segments.front() == segment;
}

// Every element must be a string that parses as a URL, or none is routed.
void route_new_links(shell::AppHandle& app, const std::vector<std::string>& links)
{
    // Checks the whole list before routing starts, since a routed link cannot be taken back.
    if (!std::all_of(links.begin(), links.end(), [](const std::string& link) { return parse_url(link).has_value(); }))
        return;
    for (const auto& link : links)
        handle_deep_link(app, link);
}

}

LinkAction classify_link(std::string_view link)
{
    auto url = parse_url(link);
    // The empty result holds std::monostate, the variant's first alternative.
    if (!url || url->scheme != kScheme)
        return {};
    std::string host = url->host.value_or("");
    if (host == "auth") {
        if (first_segment_is(*url, kCallbackSegment))
            return SignInCallback { std::move(*url) };
        return {};
    }
    if (host == "discord" || host == "import") {
        if (!first_segment_is(*url, kCallbackSegment))
            return {};
        // The playlist import's callback comes from Spotify; there is no "spotify" host.
        return ConnectCallback { host == "discord" ? "discord" : "spotify", form_urlencoded_pairs(url->query.value_or("")) };
    }
    if (std::find(kContentKinds.begin(), kContentKinds.end(), host) == kContentKinds.end() || url->segments.empty())
        return {};
    const auto& id = url->segments.front();
    if (!is_content_id(id))
        return {};
    return Navigate { "/" + host + "/" + id };
}

Json connect_callback_payload(const ConnectCallback& callback)
{
    Json query = Json::array();
    // Pairs rather than an object keep order and repeated names: a=1&a=2 gives
    // [["a","1"],["a","2"]].
    for (const auto& [name, value] : callback.query)
        query.push_back(Json::array({ name, value }));
    return Json { { "provider", callback.provider }, { "query", std::move(query) } };
}

void handle_deep_link(shell::AppHandle& app, std::string_view link)
{
    // An ignored link matches none of the branches, so it does not bring the window forward
    // either.
    auto action = classify_link(link);
    if (auto* sign_in = std::get_if<SignInCallback>(&action)) {
        // The completion brings the window forward itself once it knows the outcome.
        app.runtime().spawn(handle_sign_in_callback(app, std::move(sign_in->link)));
    } else if (auto* callback = std::get_if<ConnectCallback>(&action)) {
        app.emit_to(kMainWindow, kConnectCallbackEvent, connect_callback_payload(*callback));
        focus_main_window(app);
    } else if (auto* navigate = std::get_if<Navigate>(&action)) {
        navigate_or_queue(app, std::move(navigate->path));
        focus_main_window(app);
    }
}

void navigate_or_queue(shell::AppHandle& app, std::string path)
{
    auto& state = app.state<DeepLinkState>();
    {
        // Testing `ready` and storing the path under one lock keeps deep_link_ready from running
        // in between, which would leave the path waiting after the page had already asked for it.
        std::lock_guard lock(state.mutex);
        if (!state.ready) {
            state.pending_path = std::move(path);
            return;
        }
    }
    // Emitting hops to the main thread; never do that while holding the lock.
    app.emit_to(kMainWindow, kNavigateEvent, Json { { "path", std::move(path) } });
}

std::optional<std::string> deep_link_ready(DeepLinkState& state)
{
    std::lock_guard lock(state.mutex);
    state.ready = true;
    // Takes the path out and clears it, so a second call does not deliver the same navigation
    // again.
    return std::exchange(state.pending_path, std::nullopt);
}

void page_load_started(DeepLinkState& state)
{
    std::lock_guard lock(state.mutex);
    // pending_path is left alone, so a path still waiting goes to the next page that reports
    // ready.
    state.ready = false;
}

void on_deep_link_event(shell::AppHandle& app, std::string_view payload)
{
    // The JSON reader would skip a byte-order mark; a payload that starts with one is not JSON.
    if (payload.starts_with("\xEF\xBB\xBF"))
        return;
    auto parsed = Json::parse(payload, nullptr, false);
    // Text that fails to parse gives a discarded value, which is no array either, so this one test
    // covers both.
    if (!parsed.is_array())
        return;
    std::vector<std::string> links;
    for (const auto& element : parsed) {
        if (!element.is_string())
            return;
        links.push_back(element.get<std::string>());
    }
    route_new_links(app, links);
}

void on_second_instance(shell::AppHandle& app, std::vector<std::string> args, std::string)
{
    // The deep-link service announces a lone link itself, so such a link is routed twice.
    app.deep_links().handle_cli_arguments(args);
    for (const auto& argument : args) {
        if (argument.starts_with(kSchemePrefix))
            handle_deep_link(app, argument);
    }
    // Runs with or without a link among the arguments, so a plain second start still brings the
    // window forward.
    focus_main_window(app);
}

void start_deep_links(shell::AppHandle& app)
{
    // The handlers keep a reference to `app`, which must outlive them. Loads in other windows do
    // not touch the ready flag.
    app.on_page_load_started([&app](shell::Window& window) {
        if (window.label() == kMainWindow)
            page_load_started(app.state<DeepLinkState>());
    });
    app.deep_links().on_open_urls([&app](std::vector<std::string> links) { route_new_links(app, links); });
    // These links are routed one by one, without the all-or-none test of route_new_links.
    for (const auto& link : app.deep_links().current())
        handle_deep_link(app, link);
}

}
