/*
 * Handles the window's navigation, closing, colours and full screen, turning failures into
 * "window" errors where a result is returned.
 */
#include "lib/window.hpp"

#include "shell/bridge.hpp"

namespace tarvello {

bool navigation_guard(shell::AppHandle&, shell::Window&, const std::string& url)
{
    return url == "about:blank" || shell::is_page_origin_uri(url);
}

void hide_on_close(shell::AppHandle&, shell::Window& window, shell::WindowEvent& event)
{
    // The flag is a pointer that may be null; without it the close cannot be stopped, so the
    // window is not hidden either.
    if (event.kind != shell::WindowEventKind::CloseRequested || !event.prevent_close)
        return;
    *event.prevent_close = true;
    window.hide();
}

void app_quit(shell::AppHandle& app)
{
    app.exit(0);
}

Result<void> window_chrome(shell::AppHandle& app, std::array<uint8_t, 3> background, bool dark)
{
    // Looked up on each call, before anything is changed.
    auto window = app.get_window("main");
    if (!window)
        return make_error("window", "no main window");
    window->set_theme(dark ? shell::Theme::Dark : shell::Theme::Light);
    // The alpha of 255 makes the colour opaque.
    window->set_background_color({ background[0], background[1], background[2], 255 });
    return {};
}

Result<void> window_set_fullscreen(shell::Window& window, bool enter)
{
    if (!window.set_fullscreen(enter))
        return make_error("window", "the window could not change full screen");
    return {};
}

}
