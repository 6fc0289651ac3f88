/*
 * Guards the channel between page and host in both directions. The injected script's invoke posts
 * the nonce, the command and its arguments; the text passes read_bridge_message for syntax and
 * depth, then parse_bridge_message for origin, nonce and shape. The answer is wrapped by
 * bridge_reply and unwrapped in the script's promise, while host events go through
 * event_dispatch_script to the listeners registered with on. The script and the parser must be
 * given the same nonce, or calls are rejected. Nothing here keeps state between calls on the
 * host's side.
 */
#include "shell/bridge.hpp"

#include "lib/command_error.hpp"

#include <array>
#include <random>

namespace tarvello::shell {

// The bridge's rejections of a message: "forbidden" when it is not the page's own, "invalid"
// when it is not shaped as a call.
static constexpr std::string_view kForbidden = "forbidden";
static constexpr std::string_view kInvalid = "invalid";
// Answers both a wrong origin and a wrong nonce, so the reply does not tell which test failed.
static constexpr ErrorText kForeignSender { kForbidden, "Commands are accepted only from the application's own page." };
static constexpr ErrorText kNotAnObject { kInvalid, "A command message must be an object." };
static constexpr ErrorText kNoCommand { kInvalid, "A command message must name its command." };

std::string make_bridge_nonce()
{
    // Eight 32-bit draws of eight hex digits each make 64 characters. Digits come out from the
    // lowest nibble up: 0x1234abcd is written as "dcba4321".
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string nonce;
    nonce.reserve(64);
    for (int i = 0; i < 8; ++i) {
        uint32_t word = device();
        for (int nibble = 0; nibble < 8; ++nibble) {
            nonce.push_back(kHex[word & 0xF]);
            word >>= 4;
        }
    }
    return nonce;
}

std::string bridge_init_script(std::string_view nonce)
{
    // The body uses nonce and maxDepth, which are declared by the lines put in front of it below.
    // Its depth count starts at 1 because the message object that will wrap the arguments is the
    // first level: with a limit of 64, arguments of 63 levels pass and the 64th opening bracket is
    // refused, just as in read_bridge_message. Brackets inside quoted strings are not counted.
    static constexpr std::string_view kBody = R"JS(
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarvello;
  if (!channel || Object.prototype.hasOwnProperty.call(window, "__TARVELLO_IPC__")) return;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  // The host refuses arguments nested deeper than it reads, and some values cannot cross at
  // all (cycles, far too deep): such a call is refused here instead of never settling.
  const tooDeep = (text) => {
    let depth = 1, quoted = false;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (quoted) {
        if (c === 92) i++;
        else if (c === 34) quoted = false;
      } else if (c === 34) quoted = true;
      else if (c === 123 || c === 91) { if (++depth > maxDepth) return true; }
      else if (c === 125 || c === 93) depth--;
    }
    return false;
  };
  const invoke = (cmd, args) => {
    if (typeof cmd !== "string") return Promise.reject("The command name must be a string.");
    if (args === undefined) args = {};
    try {
      if (tooDeep(JSON.stringify(args) || "")) return Promise.reject("The arguments of command " + cmd + " are nested too deeply.");
    } catch {
      return Promise.reject("The arguments of command " + cmd + " cannot be sent.");
    }
    let sent;
    try {
      sent = post({ nonce, cmd, args });
    } catch {
      return Promise.reject("The arguments of command " + cmd + " cannot be sent.");
    }
    return Promise.resolve(sent).then((reply) => {
      if (reply && reply.ok === true) return reply.value;
      throw reply ? reply.error : "The host did not answer.";
    });
  };
  const on = (event, handler) => {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = (payload) => handler(payload);
    set.add(entry);
    return () => { set.delete(entry); };
  };
  const dispatch = (event, payload) => {
    const set = listeners.get(event);
    if (!set) return;
    for (const entry of [...set]) {
      try { entry(payload); } catch (error) { queueMicrotask(() => { throw error; }); }
    }
  };
  Object.defineProperty(window, "__TARVELLO_IPC__", {
    value: Object.freeze({ invoke, on, __dispatch: dispatch }),
    writable: false, configurable: false, enumerable: false,
  });
  // Links meant for a new window (or clicked with Ctrl or Shift) open in the system browser,
  // unless the page handled the click itself; registered on window so page handlers run first.
  const openable = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const start = event.target instanceof Element ? event.target : null;
    const anchor = start && start.closest("a[href]");
    if (!anchor) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(anchor.href, document.baseURI); } catch { return; }
    if (!openable.has(url.protocol)) return;
    event.preventDefault();
    invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
)JS";
    std::string script = "(() => {\n  const nonce = ";
    // Written out as a JSON string, so quotes or backslashes in the nonce could not end the
    // literal early.
    script += Json(std::string(nonce)).dump();
    script += ";\n  const maxDepth = " + std::to_string(kMaxMessageDepth) + ";";
    script += kBody;
    script += "})();\n";
    return script;
}

bool is_page_origin_uri(std::string_view uri)
{
    if (uri.substr(0, kPageOrigin.size()) != kPageOrigin)
        return false;
    auto rest = uri.substr(kPageOrigin.size());
    return rest.empty() || rest.front() == '/';
}

Result<Json> read_bridge_message(std::string_view text)
{
    // The parser reports each container's depth before it opens it: 0 for the message itself.
    bool too_deep = false;
    // Depths 0 to 63 are the 64 levels allowed, so a container starting at depth 64 sets the flag.
    // From then on each callback answers false, and nothing more is kept.
    auto watch = [&too_deep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) && depth >= kMaxMessageDepth)
            too_deep = true;
        return !too_deep;
    };
    // The final false turns exceptions off: a syntax error comes back as a discarded value.
    Json message = Json::parse(text, watch, false);
    // Tested before is_discarded, because refusing the deep part discards the enclosing message
    // too, which would then be reported as not being JSON.
    if (too_deep)
        return make_error("invalid", "A command message may nest at most " + std::to_string(kMaxMessageDepth) + " levels deep.");
    if (message.is_discarded())
        return make_error("invalid", "A command message must be JSON.");
    return message;
}

Result<BridgeCall> parse_bridge_message(const Json& message, std::string_view nonce, std::string_view page_uri)
{
    // The origin comes first, so nothing in a message from another page is looked at.
    if (!is_page_origin_uri(page_uri))
        return Error(kForeignSender);
    if (!message.is_object())
        return Error(kNotAnObject);
    auto given = message.find("nonce");
    // The type test must precede get_ref, which throws when the value is not a string.
    if (given == message.end() || !given->is_string() || !constant_time_equals(given->get_ref<const std::string&>(), nonce))
        return Error(kForeignSender);
    auto command = message.find("cmd");
    if (command == message.end() || !command->is_string() || command->get_ref<const std::string&>().empty())
        return Error(kNoCommand);
    // Absent or null arguments become an empty object, so BridgeCall's args are an object in every
    // accepted call.
    Json args = Json::object();
    if (auto found = message.find("args"); found != message.end() && !found->is_null()) {
        if (!found->is_object())
            return make_error(std::string(kInvalid), "The arguments of command " + command->get<std::string>() + " must be an object.");
        args = *found;
    }
    return BridgeCall { command->get<std::string>(), std::move(args) };
}

Json bridge_reply(bool ok, Json value)
{
    Json reply = Json::object();
    reply["ok"] = ok;
    // A reply carries either "value" or "error", matching what the script reads after testing ok.
    reply[ok ? "value" : "error"] = std::move(value);
    return reply;
}

std::string event_dispatch_script(std::string_view event, const Json& payload)
{
    // ensure_ascii keeps U+2028 and U+2029 out of the script text.
    auto literal = [](const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); };
    // The leading test makes the script do nothing in a document where the bridge was not defined.
    // Both arguments are JSON literals, and invalid UTF-8 in them is replaced rather than thrown
    // on.
    return "window.__TARVELLO_IPC__&&window.__TARVELLO_IPC__.__dispatch(" + literal(Json(std::string(event))) + ","
        + literal(payload) + ");";
}

bool constant_time_equals(std::string_view a, std::string_view b)
{
    // Only the contents are secret; the lengths may show.
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all byte pairs without leaving the loop early; it stays zero
    // only when every pair is equal.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}
