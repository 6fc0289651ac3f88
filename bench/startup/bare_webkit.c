/*
 * The floor for the start-up benchmark: the least compiled program that shows a built page in
 * a WebKitGTK window. It serves the page's files from a folder under app://localhost (a secure
 * scheme, as the client does), gives the page a minimal bridge whose only answer is a version
 * string, and prints "first-call <ms>" with the page's own start-up mark when the page first
 * calls it. Runs until killed. main.ts compiles it with the system's compiler:
 *
 *   cc -O2 bare_webkit.c -o bare_webkit $(pkg-config --cflags --libs webkit2gtk-4.1)
 *   ./bare_webkit [--no-compositing] <page folder>
 *   ./bare_webkit [--no-compositing] --bridge <script> <http address>
 *
 * With --no-compositing it turns WebKit's accelerated compositing off, as the client does.
 * With --bridge it opens the address (the page on a loopback server that passes its API calls
 * on) with the given script in place of the minimal bridge, before the page's own scripts; the
 * page may then post {"ready": true} to "bench", and the program prints "ready" once.
 */
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char bridge[] =
    "(() => {\n"
    "  const ipc = Object.freeze({\n"
    "    invoke(cmd, args) {\n"
    "      return window.webkit.messageHandlers.bench\n"
    "        .postMessage(JSON.stringify({ cmd, mark: window.__tarvelloStartupMark ?? null }))\n"
    "        .then((answer) => JSON.parse(answer));\n"
    "    },\n"
    "    on() { return () => {}; },\n"
    "  });\n"
    "  Object.defineProperty(window, \"__TARVELLO_IPC__\", { value: ipc, writable: false });\n"
    "})();\n";

static char root[PATH_MAX];
static gboolean reported = FALSE;
static gboolean ready = FALSE;

static const char* mime_of(const char* file)
{
    static const struct {
        const char* suffix;
        const char* mime;
    } types[] = {
        { ".html", "text/html" }, { ".js", "text/javascript" }, { ".css", "text/css" }, { ".svg", "image/svg+xml" },
        { ".png", "image/png" }, { ".woff2", "font/woff2" }, { ".json", "application/json" }, { ".wasm", "application/wasm" },
    };
    size_t length = strlen(file);
    for (size_t i = 0; i < G_N_ELEMENTS(types); i++) {
        size_t suffix = strlen(types[i].suffix);
        if (length >= suffix && strcmp(file + length - suffix, types[i].suffix) == 0)
            return types[i].mime;
    }
    return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer unused)
{
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    g_autofree char* joined = g_build_filename(root, path && *path ? path : "/", NULL);
    char resolved[PATH_MAX];
    const char* file = joined;
    size_t root_length = strlen(root);
    if (!realpath(joined, resolved) || strncmp(resolved, root, root_length) != 0 || resolved[root_length] != '/'
        || !g_file_test(resolved, G_FILE_TEST_IS_REGULAR))
        file = NULL;
    else
        file = resolved;
    g_autofree char* index = g_build_filename(root, "index.html", NULL);
    if (!file)
        file = index;
    char* data = NULL;
    gsize size = 0;
    g_autoptr(GError) error = NULL;
    if (!g_file_get_contents(file, &data, &size, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(data, (gssize)size, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)size, mime_of(file));
}

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply, gpointer unused)
{
    (void)manager;
    (void)unused;
    JSCContext* context = jsc_value_get_context(message);
    g_autofree char* text = jsc_value_to_string(message);
    g_autoptr(JSCValue) parsed = jsc_value_new_from_json(context, text);
    g_autoptr(JSCValue) mark = jsc_value_object_get_property(parsed, "mark");
    g_autoptr(JSCValue) is_ready = jsc_value_object_get_property(parsed, "ready");
    if (!reported && jsc_value_is_number(mark)) {
        reported = TRUE;
        printf("first-call %.0f\n", jsc_value_to_double(mark));
        fflush(stdout);
    }
    if (!ready && jsc_value_is_boolean(is_ready) && jsc_value_to_boolean(is_ready)) {
        ready = TRUE;
        printf("ready\n");
        fflush(stdout);
    }
    g_autoptr(JSCValue) answer = jsc_value_new_string(jsc_value_get_context(message), "\"bare-webkit\"");
    webkit_script_message_reply_return_value(reply, answer);
    return TRUE;
}

int main(int argc, char** argv)
{
    gboolean compositing = TRUE;
    const char* script_file = NULL;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "--no-compositing") == 0) {
        compositing = FALSE;
        arg++;
    }
    if (arg + 1 < argc && strcmp(argv[arg], "--bridge") == 0) {
        script_file = argv[arg + 1];
        arg += 2;
    }
    g_autofree char* script = NULL;
    if (arg + 1 != argc || (script_file ? !g_file_get_contents(script_file, &script, NULL, NULL) || strncmp(argv[arg], "http", 4) != 0 : !realpath(argv[arg], root))) {
        fprintf(stderr, "usage: %s [--no-compositing] <page folder> | [--no-compositing] --bridge <script> <http address>\n", argv[0]);
        return 2;
    }
    const char* address = script_file ? argv[arg] : "app://localhost/";
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "app", serve, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "app");

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_add_script(manager,
        webkit_user_script_new(script ? script : bridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL));
    g_signal_connect(manager, "script-message-with-reply-received::bench", G_CALLBACK(on_message), NULL);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench", NULL);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    if (!compositing)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Tarvello (bare WebKitGTK)");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_main();
    return 0;
}
