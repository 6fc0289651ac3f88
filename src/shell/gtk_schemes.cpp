// The page's own schemes ("app", "asset") and those the application registers: requests WebKit
// hands over are read into plain values, and a handler's answer is streamed back on the main thread.

#include "shell/gtk_shell_impl.hpp"

#include "shell/file_range_stream.hpp"
#include "shell/protocols.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

namespace tarvello::shell {

namespace {

using SoupHeadersPtr = GLibPtr<SoupMessageHeaders, soup_message_headers_unref>;

// Reads what WebKit hands over of a scheme request. The body, when there is one, is already in
// memory in the UI process, so reading it here does not wait on the network.
SchemeRequest read_scheme_request(WebKitURISchemeRequest* request)
{
    SchemeRequest out;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    out.method = method ? method : "GET";
    out.uri = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value))
            out.headers.push_back({ name, value });
    }
    if (GObjectPtr<GInputStream> body { webkit_uri_scheme_request_get_http_body(request) }) {
        char buffer[16384];
        gssize read = 0;
        while ((read = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, nullptr)) > 0)
            out.body.append(buffer, static_cast<size_t>(read));
    }
    return out;
}

// The body stream of a response, and its length (-1 when unknown).
std::pair<GObjectPtr<GInputStream>, gint64> body_stream(const SchemeResponse& response)
{
    if (!response.file) {
        GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
        GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
        return { std::move(stream), static_cast<gint64>(response.body.size()) };
    }
    const auto& file = *response.file;
    GObjectPtr<GInputStream> stream = open_file_range(file.path, file.offset, file.length);
    if (!stream)
        return { GObjectPtr<GInputStream>(g_memory_input_stream_new()), 0 };
    return { std::move(stream), static_cast<gint64>(file.length) };
}

void finish_scheme_request(WebKitURISchemeRequest* request, const SchemeResponse& response)
{
    auto [stream, length] = body_stream(response);
    GObjectPtr<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& field : response.headers) {
        if (g_ascii_strcasecmp(field.name.c_str(), "content-type") == 0)
            webkit_uri_scheme_response_set_content_type(answer.get(), field.value.c_str());
        soup_message_headers_append(headers.get(), field.name.c_str(), field.value.c_str());
    }
    // The response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}

void GtkShell::Impl::register_schemes()
{
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context.get());
    for (const char* scheme : { "app", "api", "asset" }) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }

    auto add = [this](std::string scheme, SchemeHandler handler) {
        auto& entry = m_scheme_entries.emplace_back(std::make_unique<SchemeEntry>(SchemeEntry { this, std::move(handler) }));
        webkit_web_context_register_uri_scheme(m_web_context.get(), scheme.c_str(), on_scheme_request, entry.get(), nullptr);
    };
    add("app", [](AppHandle& app, SchemeRequest request, SchemeResponder responder) {
        responder.respond(serve_page_request(request, embedded_page_files(), app.context().content_security_policy));
    });
    add("asset", [](AppHandle& app, SchemeRequest request, SchemeResponder responder) {
        responder.respond(serve_asset_request(request, app.asset_scope()));
    });
    for (auto& [scheme, handler] : schemes)
        add(scheme, handler);
}

void GtkShell::Impl::on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* entry = static_cast<SchemeEntry*>(data);
    auto parsed = read_scheme_request(request);
    // Held until the handler answers, and released on the main thread wherever the last
    // responder is dropped.
    auto held = std::make_shared<MainThreadObjectPtr<WebKitURISchemeRequest>>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    // A change of the user's own counts as running until its answer has been handed to the page
    // and its handler has let go of it (or dropped it unanswered), whichever comes last. Its mark
    // is the page's word to the host alone: it is taken off before any handler sees the request.
    bool change = take_user_change_mark(parsed.method, parsed.headers);
    auto write = change ? entry->shell->m_writes_in_flight.hold() : nullptr;
    SchemeResponder responder([held, write](SchemeResponse response) {
        invoke_on_main([held, write, response = std::move(response)] { finish_scheme_request(held->get(), response); });
    });
    entry->handler(*entry->shell, std::move(parsed), std::move(responder));
}

}
