#include "lib/window.hpp"

#include "shell/bridge.hpp"

namespace tarvello {

bool navigation_guard(shell::AppHandle&, shell::Window&, const std::string& url)
{
    return url == "about:blank" || shell::is_page_origin_uri(url);
}

void hide_on_close(shell::AppHandle&, shell::Window& window, shell::WindowEvent& event)
{
    if (event.kind != shell::WindowEventKind::CloseRequested || !event.prevent_close)
        return;
    *event.prevent_close = true;
    window.hide();
}

}
