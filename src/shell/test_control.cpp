/*
 * Accepts clients on a Unix socket and runs their JSON requests against the app and its main
 * window. Each accepted socket gets a heap-allocated Connection, which loops between read_next and
 * on_line until the stream ends; each line goes to Impl::handle. Simple ops are answered before
 * handle returns, while evaluate and screenshot start a WebKit call and answer from its callback.
 * The next read is queued without waiting for those, so answers can arrive out of order and a
 * client pairs them by id. The window is looked up anew for each request.
 */
#include "shell/test_control.hpp"

#include "shell/gtk_internal.hpp"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <unistd.h>

namespace tarvello::shell {

namespace {

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, tarvello::ReleaseWith<cairo_surface_destroy>>;

// One connected test client: reads request lines, answers each with one line.
struct Connection {
    // Not owned: the Impl that accepted the socket, shared by its connections.
    TestControl::Impl* control;
    GObjectPtr<GSocketConnection> socket;
    GObjectPtr<GDataInputStream> input;
};

// Puts the payload under "value" or "error" depending on ok, so a client sees just one of the two.
// For id 7 and "pong" the result is {"id":7,"ok":true,"value":"pong"}.
Json answer(const Json& id, bool ok, Json value)
{
    Json reply { { "id", id }, { "ok", ok } };
    reply[ok ? "value" : "error"] = std::move(value);
    return reply;
}

}

// Owns the listening service and the socket path. Its address is handed to GLib as callback data,
// so the object must stay where it was created.
class TestControl::Impl {
public:
    Impl(AppHandle& app, MainWindow main_window, SecondInstances second_instances)
        : m_app(app)
        , m_main_window(std::move(main_window))
        , m_second_instances(std::move(second_instances))
    {
    }

    // Stops accepting before the socket file is removed, because closing a Unix socket leaves its
    // file behind. This also runs when listen fails, since m_path is set before the bind.
    ~Impl()
    {
        if (m_service)
            g_socket_service_stop(m_service.get());
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    // Binds the socket and begins accepting; false when the address cannot be bound. A file left
    // at the path by an earlier run would make the bind fail, so it is unlinked first.
    bool listen(const std::string& path)
    {
        ::unlink(path.c_str());
        m_path = path;
        m_service.reset(g_socket_service_new());
        GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(path.c_str()));
        if (!g_socket_listener_add_address(G_SOCKET_LISTENER(m_service.get()), address.get(), G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                nullptr, nullptr, nullptr))
            return false;
        // The handler is connected before the service is started, so that no client is accepted
        // without a Connection to serve it.
        g_signal_connect(m_service.get(), "incoming", G_CALLBACK(on_incoming), this);
        g_socket_service_start(m_service.get());
        return true;
    }

    // Checks the request in stages: JSON with a string op, then the ops that need no window, then
    // those that do. Thus ping, second_instances and quit still work when the main window is gone.
    void handle(Connection* connection, const std::string& line)
    {
        // With exceptions turned off, malformed text gives a discarded value. That is not an
        // object, so the id becomes null and the check below answers with an error.
        Json request = Json::parse(line, nullptr, false);
        Json id = request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
        // The id is captured by value because evaluate and screenshot keep a copy of this closure
        // after handle has returned. The compact dump escapes newlines inside strings, so the
        // appended one is the sole line end, and invalid UTF-8 is replaced where the default would
        // throw.
        auto reply = [connection, id](bool ok, Json value) {
            auto text = answer(id, ok, std::move(value)).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
            GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection->socket.get()));
            g_output_stream_write_all(output, text.data(), text.size(), nullptr, nullptr, nullptr);
        };
        if (!request.is_object() || !request.contains("op") || !request["op"].is_string())
            return reply(false, "a request needs an op");
        auto op = request["op"].get<std::string>();
        auto window = m_main_window();

        if (op == "ping")
            return reply(true, "pong");
        if (op == "second_instances")
            return reply(true, m_second_instances());
        // The answer is written before the exit is requested, so that the client hears back before
        // the process goes.
        if (op == "quit") {
            reply(true, nullptr);
            m_app.exit(0);
            return;
        }
        if (!window || !window->alive())
            return reply(false, "there is no main window");
        if (op == "window")
            return reply(true, window_state(*window));
        if (op == "eval" && request.contains("script") && request["script"].is_string())
            return evaluate(*window, request["script"].get<std::string>(), reply);
        if (op == "screenshot" && request.contains("path") && request["path"].is_string())
            return screenshot(*window, request["path"].get<std::string>(), reply);
        // An eval without a string script, or a screenshot without a string path, also ends up
        // here.
        reply(false, "unknown op " + op);
    }

private:
    using Reply = std::function<void(bool, Json)>;

    // The signal only lends the socket, so the Connection takes its own reference to keep it open
    // after this returns. Returning TRUE ends the signal's emission. From here on_line is
    // responsible for deleting the Connection.
    static gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer self)
    {
        auto* connection = new Connection { static_cast<Impl*>(self), GObjectPtr<GSocketConnection>(G_SOCKET_CONNECTION(g_object_ref(socket))),
            GObjectPtr<GDataInputStream>(g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket)))) };
        read_next(connection);
        return TRUE;
    }

    // Queues one read, which on_line finishes. Only one may be pending on a stream at a time, so
    // this is called again only after the previous line has been taken.
    static void read_next(Connection* connection)
    {
        g_data_input_stream_read_line_async(connection->input.get(), G_PRIORITY_DEFAULT, nullptr, on_line, connection);
    }

    static void on_line(GObject*, GAsyncResult* result, gpointer data)
    {
        auto* connection = static_cast<Connection*>(data);
        gsize length = 0;
        g_autofree char* line = g_data_input_stream_read_line_finish(connection->input.get(), result, &length, nullptr);
        // A null line means end of stream or a read error; both end the loop and free the
        // Connection. An empty line is not null and gets an error answer.
        if (!line) {
            delete connection;
            return;
        }
        connection->control->handle(connection, line);
        read_next(connection);
    }

    // A query that yields no value is reported as false or as the default position or size, so the
    // answer always has the same fields.
    static Json window_state(GtkWindowImpl& window)
    {
        auto position = window.outer_position().value_or(Position {});
        auto size = window.outer_size().value_or(Size {});
        return Json {
            { "visible", window.is_visible().value_or(false) },
            { "minimized", window.is_minimized().value_or(false) },
            { "maximized", window.is_maximized().value_or(false) },
            { "fullscreen", window.is_fullscreen().value_or(false) },
            { "focused", window.is_focused().value_or(false) },
            { "x", position.x },
            { "y", position.y },
            { "width", size.width },
            { "height", size.height },
        };
    }

    // Runs the script as the body of an async function, so it may use await and must use return to
    // give a value. "return 1 + 2" comes back as the text "3" and is parsed to the number 3; a
    // script that returns nothing gives null. The newline after the script keeps a trailing line
    // comment from swallowing the closing brace.
    static void evaluate(GtkWindowImpl& window, const std::string& script, Reply reply)
    {
        // Round-trip the value through JSON inside the page, so that the answer is plain data.
        std::string body = "const __value = await (async () => {\n" + script + "\n})();\nreturn JSON.stringify(__value === undefined ? null : __value);";
        // The C callback receives a single pointer, so the reply moves to the heap; the callback
        // takes it back into a unique_ptr, which frees it on each return path.
        auto* pending = new Reply(std::move(reply));
        webkit_web_view_call_async_javascript_function(window.web_view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
                g_autoptr(GError) error = nullptr;
                GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
                // No value means that the script threw, was rejected or could not run; the message
                // then comes from WebKit.
                if (!value)
                    return (*reply)(false, error ? error->message : "evaluation failed");
                // The page answers JSON text; a value JSON cannot hold (a function, a symbol)
                // stringifies to undefined, and a page that went away mid-script answers
                // nothing. Neither may reach the wire as a line that is not JSON.
                g_autofree char* text = jsc_value_is_string(value.get()) ? jsc_value_to_string(value.get()) : nullptr;
                Json parsed = text ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
                if (parsed.is_discarded())
                    return (*reply)(false, "the script's value cannot be sent as JSON (a function or a symbol?), or the page went away before it finished");
                (*reply)(true, std::move(parsed));
            },
            pending);
    }

    // Captures the visible part of the page and writes it as a PNG from this process, so a
    // relative path is resolved against this process's working directory. The answer carries the
    // image's width and height in pixels, not its data.
    static void screenshot(GtkWindowImpl& window, const std::string& path, Reply reply)
    {
        struct Pending {
            Reply reply;
            std::string path;
        };
        auto* pending = new Pending { std::move(reply), path };
        webkit_web_view_get_snapshot(window.web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                g_autoptr(GError) error = nullptr;
                CairoSurfacePtr surface(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
                if (!surface)
                    return pending->reply(false, error ? error->message : "snapshot failed");
                auto status = cairo_surface_write_to_png(surface.get(), pending->path.c_str());
                Json size { { "width", cairo_image_surface_get_width(surface.get()) }, { "height", cairo_image_surface_get_height(surface.get()) } };
                if (status != CAIRO_STATUS_SUCCESS)
                    return pending->reply(false, cairo_status_to_string(status));
                pending->reply(true, size);
            },
            pending);
    }

    AppHandle& m_app;
    MainWindow m_main_window;
    SecondInstances m_second_instances;
    GObjectPtr<GSocketService> m_service;
    std::string m_path;
};

// Returns null when the socket cannot be bound. The constructor is private, which rules out
// make_unique for the last step.
std::unique_ptr<TestControl> TestControl::start(const std::string& path, AppHandle& app, MainWindow main_window, SecondInstances second_instances)
{
    auto impl = std::make_unique<Impl>(app, std::move(main_window), std::move(second_instances));
    if (!impl->listen(path))
        return nullptr;
    return std::unique_ptr<TestControl>(new TestControl(std::move(impl)));
}

TestControl::TestControl(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defined here because destroying m_impl needs the complete Impl, which the header only declares.
TestControl::~TestControl() = default;

}
