// The page bridge's GTK side: commands the page sends with a reply, and events sent to the page.

#include "shell/gtk_internal.hpp"

#include "shell/bridge.hpp"
#include "shell/gtk_shell_impl.hpp"

namespace tarvello::shell {

namespace {

// The reply and its script context are released on the main thread, wherever the resolver that
// holds them is dropped.
struct PendingReply {
    ScriptMessageReplyPtr reply;
    MainThreadObjectPtr<JSCContext> context;
};

// Must run on the main thread, since it touches the script context and the WebKit reply; the
// resolver below gets here through invoke_on_main.
void settle_reply(const PendingReply& pending, bool ok, const Json& value)
{
    // Invalid UTF-8 in a handler's answer becomes the replacement character; the strict default
    // would throw inside a main loop callback.
    auto text = bridge_reply(ok, value).dump(-1, ' ', false, Json::error_handler_t::replace);
    GObjectPtr<JSCValue> answer(jsc_value_new_from_json(pending.context.get(), text.c_str()));
    webkit_script_message_reply_return_value(pending.reply.get(), answer.get());
}

}

// Returning TRUE tells WebKit the reply is taken and may come later, which is why the reply and
// its context are referenced before this returns. Each failure path rejects, so the page's promise
// is not left waiting.
gboolean GtkWindowImpl::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self)
{
    auto* window = static_cast<GtkWindowImpl*>(self);
    // Null when the value has no JSON form, such as undefined; it is then read as the text "null".
    g_autofree char* text = jsc_value_to_json(value, 0);

    auto pending = std::make_shared<PendingReply>(PendingReply {
        ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)),
        MainThreadObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))),
    });
    Resolver resolver([pending](bool ok, Json answer) {
        invoke_on_main([pending, ok, answer = std::move(answer)] { settle_reply(*pending, ok, answer); });
    });
    // The depth is bounded while the text is read, before anything walks the value.
    auto message = read_bridge_message(text ? text : "null");
    if (!message)
        resolver.reject(message.error().message);
    else if (window->m_hooks.on_message)
        window->m_hooks.on_message(*window, std::move(*message), resolver);
    else
        resolver.reject("The host does not accept commands.");
    return TRUE;
}

// True means the script was handed over, not that the page ran it: the window or its view can be
// gone by the time the task runs.
bool GtkWindowImpl::emit(std::string_view event, const Json& payload)
{
    if (!alive())
        return false;
    std::weak_ptr<GtkWindowImpl> weak = weak_from_this();
    // The script is built before the hand-over, so the payload need not outlive this call.
    invoke_on_main([weak, script = event_dispatch_script(event, payload)] {
        auto window = weak.lock();
        if (!window || !window->m_view)
            return;
        webkit_web_view_evaluate_javascript(window->m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    return true;
}

void GtkShell::Impl::handle_message(GtkWindowImpl& window, Json message, Resolver resolver)
{
    // The address comes from the view, not from the message, so the page cannot state its own; a
    // view without one gives an empty string.
    const char* uri = window.web_view() ? webkit_web_view_get_uri(window.web_view()) : nullptr;
    auto call = parse_bridge_message(message, m_nonce, uri ? uri : "");
    if (!call) {
        resolver.reject(call.error().message);
        return;
    }
    if (!invoke_handler) {
        resolver.reject("command " + call->command + " not found");
        return;
    }
    invoke_handler(*this, Invoke { std::move(call->command), std::move(call->args), window.label(), std::move(resolver) });
}

}
