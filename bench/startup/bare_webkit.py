#!/usr/bin/python3
"""The floor for the start-up benchmark: a bare WebKitGTK window that shows a built page.

Serves the page's files from a folder under app://localhost (a secure scheme, as the
client does), gives the page a minimal bridge whose only answer is a version string, and
prints "first-call <ms>" with the page's own start-up mark when the page first calls it.
Runs until killed.

Usage: /usr/bin/python3 bare_webkit.py <page folder>
"""
import json
import mimetypes
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
gi.require_version("JavaScriptCore", "4.1")
from gi.repository import Gio, GLib, Gtk, JavaScriptCore, WebKit2  # noqa: E402

BRIDGE = """
(() => {
  const ipc = Object.freeze({
    invoke(cmd, args) {
      return window.webkit.messageHandlers.bench
        .postMessage(JSON.stringify({ cmd, mark: window.__tarvelloStartupMark ?? null }))
        .then((answer) => JSON.parse(answer));
    },
    on() { return () => {}; },
  });
  Object.defineProperty(window, "__TARVELLO_IPC__", { value: ipc, writable: false });
})();
"""


def serve(root):
    def on_request(request):
        path = request.get_path() or "/"
        file = os.path.realpath(os.path.join(root, "." + path))
        if not file.startswith(root + os.sep) or not os.path.isfile(file):
            file = os.path.join(root, "index.html")
        with open(file, "rb") as handle:
            data = handle.read()
        mime = mimetypes.guess_type(file)[0] or "application/octet-stream"
        request.finish(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data)), len(data), mime)

    return on_request


def main():
    root = os.path.realpath(sys.argv[1])
    context = WebKit2.WebContext.get_default()
    context.register_uri_scheme("app", serve(root))
    context.get_security_manager().register_uri_scheme_as_secure("app")

    manager = WebKit2.UserContentManager()
    manager.add_script(
        WebKit2.UserScript(
            BRIDGE,
            WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START,
            None,
            None,
        )
    )
    reported = False

    def on_message(_manager, message, reply):
        nonlocal reported
        payload = json.loads(message.to_string())
        if not reported and payload.get("mark") is not None:
            reported = True
            print(f"first-call {payload['mark']}", flush=True)
        reply.return_value(JavaScriptCore.Value.new_string(message.get_context(), json.dumps("bare-webkit")))
        return True

    manager.connect("script-message-with-reply-received::bench", on_message)
    manager.register_script_message_handler_with_reply("bench", None)

    view = WebKit2.WebView.new_with_user_content_manager(manager)
    window = Gtk.Window(title="Tarvello (bare WebKitGTK)")
    window.set_default_size(1280, 820)
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.load_uri("app://localhost/")
    Gtk.main()


if __name__ == "__main__":
    main()
