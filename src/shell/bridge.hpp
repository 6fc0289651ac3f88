#pragma once

// The page's side of the command bridge and the checks on every message that crosses it.
// Pure functions: the GTK backend feeds them what WebKit hands over.

#include "lib/result.hpp"
#include "lib/json.hpp"

#include <string>
#include <string_view>

namespace tarvello::shell {

inline constexpr std::string_view kPageOrigin = "app://localhost";
inline constexpr std::string_view kBridgeHandlerName = "tarvello";

// A random secret for this run. The bridge script keeps it in a closure of the top frame only,
// so a message without it did not come from our page's top frame.
std::string make_bridge_nonce();

// The script injected at document start into the top frame of pages at the page origin: defines
// `window.__TARVELLO_IPC__` {invoke, on} and the URL opener's link-click handler.
std::string bridge_init_script(std::string_view nonce);

// True when `uri` is a document of our own page origin.
bool is_page_origin_uri(std::string_view uri);

// How deeply a command message may nest, the message object itself counting as the first level.
// Far more than any command needs, and far less than what would exhaust a thread's stack in
// the code that copies, compares or writes out the arguments.
inline constexpr int kMaxMessageDepth = 64;

// Reads the JSON text of a posted message. Refuses text that is not JSON, and text nested deeper
// than kMaxMessageDepth without building the deep part (the parser keeps its own stack).
Result<Json> read_bridge_message(std::string_view text);

struct BridgeCall {
    std::string command;
    Json args;
};

// Checks a message posted to the bridge: the sender page must be at the page origin and carry
// this run's nonce; the message must name a command and pass an object of arguments.
Result<BridgeCall> parse_bridge_message(const Json& message, std::string_view nonce, std::string_view page_uri);

// What the page's promise receives; the bridge script unwraps it.
Json bridge_reply(bool ok, Json value);

// JavaScript that delivers a host event to the page.
std::string event_dispatch_script(std::string_view event, const Json& payload);

// Compares in time independent of where the texts first differ.
bool constant_time_equals(std::string_view a, std::string_view b);

}
