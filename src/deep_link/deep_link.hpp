#pragma once

// "tarvello://" links: a browser sign-in's callback, an account connection's callback, or a
// screen of the application that the page opens once it has said it is listening.
//
// Thread rules: `handle_deep_link`, `on_deep_link_event`, `on_second_instance`,
// `start_deep_links`, `deep_link_ready` and `page_load_started` run on the main thread;
// `navigate_or_queue` may be called from any thread.

#include "lib/link_url.hpp"
#include "lib/json.hpp"

#include <boost/asio/awaitable.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvello::shell {
class AppHandle;
}

namespace tarvello::deep_link {

inline constexpr std::string_view kNavigateEvent = "tarvello://navigate";
inline constexpr std::string_view kConnectCallbackEvent = "tarvello://connect-callback";

// Whether the page has declared itself ready for navigation, and the path waiting for it.
struct DeepLinkState {
    std::mutex mutex;
    bool ready { false };
    std::optional<std::string> pending_path;
};

// What one link asks for.
struct SignInCallback {
    LinkUrl link;
};
struct ConnectCallback {
    std::string provider;
    QueryPairs query;
};
struct Navigate {
    std::string path;
};
using LinkAction = std::variant<std::monostate, SignInCallback, ConnectCallback, Navigate>;

// Reads a link; std::monostate for anything that is not one of ours.
LinkAction classify_link(std::string_view link);

// {provider, query: [[name, value], ...]}.
Json connect_callback_payload(const ConnectCallback& callback);

// Routes one link. Links that are not ours are ignored without a word.
void handle_deep_link(shell::AppHandle& app, std::string_view link);

// Sends an in-app path to the page when it listens, else keeps it (the last one wins) for
// `deep_link_ready`.
void navigate_or_queue(shell::AppHandle& app, std::string path);

// The page is listening for navigation: answers the path that waited for it, if any.
std::optional<std::string> deep_link_ready(DeepLinkState& state);

// The main frame started loading a new document: the page that listened is gone, so links wait
// again until the new page calls `deep_link_ready`.
void page_load_started(DeepLinkState& state);

// The deep-link service announced new links as a JSON array of URLs. A payload that is not
// exactly such an array, or holds anything that is no URL, is dropped whole.
void on_deep_link_event(shell::AppHandle& app, std::string_view payload);

// A second start of the program handed over its arguments.
void on_second_instance(shell::AppHandle& app, std::vector<std::string> args, std::string cwd);

// Listens for new links and page loads, then routes the links the program was started with.
void start_deep_links(shell::AppHandle& app);

// Completes a browser sign-in from its callback link. Runs as a task on the task runtime; the
// browser sign-in defines it.
boost::asio::awaitable<void> handle_sign_in_callback(shell::AppHandle& app, LinkUrl link);

}
